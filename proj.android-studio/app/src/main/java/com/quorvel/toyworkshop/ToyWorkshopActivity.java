package com.quorvel.toyworkshop;

import android.app.Activity;
import android.content.Context;
import android.media.AudioAttributes;
import android.media.AudioFocusRequest;
import android.media.AudioManager;
import android.os.Build;
import android.os.Bundle;
import android.view.DisplayCutout;
import android.view.MotionEvent;
import android.view.SurfaceHolder;
import android.view.SurfaceView;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowInsetsController;
import android.view.WindowManager;
import android.window.OnBackInvokedCallback;
import android.window.OnBackInvokedDispatcher;

import com.quorvel.devicehelper.DeviceHelper;

/**
 * Hosts the native game: a full-screen surface the native frame loop draws into, every finger
 * passed on to the engine, the life cycle passed on as pause and resume. The screen stays on while
 * the game shows, the system bars stay hidden (immersive), the picture reaches under the display's
 * cutout and the parts it covers are passed on as the safe insets. The system's back goes to the
 * game and never closes it. Sound: the volume keys set the music volume, and the game holds the
 * audio focus while it is in front.
 */
public final class ToyWorkshopActivity extends Activity implements SurfaceHolder.Callback {
    static {
        System.loadLibrary("toyworkshop");
    }

    private SurfaceView surfaceView;
    private AudioManager audio;
    private Object focusRequest;  // an AudioFocusRequest on API 26+
    private final AudioManager.OnAudioFocusChangeListener focusListener = change -> {};
    private Object backCallback;  // an OnBackInvokedCallback on API 33+

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        getWindow().addFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);
        drawUnderCutout();
        setVolumeControlStream(AudioManager.STREAM_MUSIC);
        audio = (AudioManager) getSystemService(Context.AUDIO_SERVICE);
        DeviceHelper.init(this);
        EngineNative.nativeStart(getAssets(), getFilesDir().getAbsolutePath(), getString(R.string.message_host));

        surfaceView = new SurfaceView(this);
        surfaceView.getHolder().addCallback(this);
        surfaceView.setOnTouchListener((view, event) -> forwardTouch(event));
        surfaceView.setOnApplyWindowInsetsListener((view, insets) -> {
            passSafeInsets(insets);
            return insets;
        });
        setContentView(surfaceView);
        hideSystemBars();
        registerBack();
    }

    @Override
    protected void onDestroy() {
        unregisterBack();
        super.onDestroy();
    }

    @Override
    protected void onResume() {
        super.onResume();
        hideSystemBars();
        requestAudioFocus();
        EngineNative.nativeResume();
    }

    @Override
    protected void onPause() {
        EngineNative.nativePause();
        abandonAudioFocus();
        super.onPause();
    }

    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        if (hasFocus) {
            hideSystemBars();  // the bars come back after a swipe or a dialog
        }
    }

    @Override
    public void onTrimMemory(int level) {
        super.onTrimMemory(level);
        EngineNative.nativeTrimMemory(level);
    }

    // --- back -------------------------------------------------------------------------------------

    /** Below API 33 (and where the callback is not registered) the system still calls this. */
    @Override
    @SuppressWarnings("deprecation")
    public void onBackPressed() {
        EngineNative.nativeBack();  // never super: a child's stray press must not close the game
    }

    private void registerBack() {
        if (Build.VERSION.SDK_INT >= 33) {
            OnBackInvokedCallback callback = EngineNative::nativeBack;
            getOnBackInvokedDispatcher().registerOnBackInvokedCallback(
                    OnBackInvokedDispatcher.PRIORITY_DEFAULT, callback);
            backCallback = callback;
        }
    }

    private void unregisterBack() {
        if (Build.VERSION.SDK_INT >= 33 && backCallback != null) {
            getOnBackInvokedDispatcher().unregisterOnBackInvokedCallback((OnBackInvokedCallback) backCallback);
            backCallback = null;
        }
    }

    // --- sound ------------------------------------------------------------------------------------

    private void requestAudioFocus() {
        if (audio == null) {
            return;
        }
        if (Build.VERSION.SDK_INT >= 26) {
            if (focusRequest == null) {
                AudioAttributes attributes = new AudioAttributes.Builder()
                        .setUsage(AudioAttributes.USAGE_GAME)
                        .setContentType(AudioAttributes.CONTENT_TYPE_MUSIC)
                        .build();
                focusRequest = new AudioFocusRequest.Builder(AudioManager.AUDIOFOCUS_GAIN)
                        .setAudioAttributes(attributes)
                        .setOnAudioFocusChangeListener(focusListener)
                        .build();
            }
            audio.requestAudioFocus((AudioFocusRequest) focusRequest);
        } else {
            requestAudioFocusBefore26();
        }
    }

    @SuppressWarnings("deprecation")
    private void requestAudioFocusBefore26() {
        audio.requestAudioFocus(focusListener, AudioManager.STREAM_MUSIC, AudioManager.AUDIOFOCUS_GAIN);
    }

    @SuppressWarnings("deprecation")
    private void abandonAudioFocus() {
        if (audio == null) {
            return;
        }
        if (Build.VERSION.SDK_INT >= 26) {
            if (focusRequest != null) {
                audio.abandonAudioFocusRequest((AudioFocusRequest) focusRequest);
            }
        } else {
            audio.abandonAudioFocus(focusListener);
        }
    }

    // --- surface and fingers ----------------------------------------------------------------------

    @Override
    public void surfaceCreated(SurfaceHolder holder) {}

    @Override
    public void surfaceChanged(SurfaceHolder holder, int format, int width, int height) {
        EngineNative.nativeSurfaceChanged(holder.getSurface(), width, height);
    }

    @Override
    public void surfaceDestroyed(SurfaceHolder holder) {
        EngineNative.nativeSurfaceDestroyed();
    }

    private boolean forwardTouch(MotionEvent event) {
        int action = event.getActionMasked();
        switch (action) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                send(EngineNative.TOUCH_DOWN, event, event.getActionIndex());
                return true;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                send(EngineNative.TOUCH_UP, event, event.getActionIndex());
                return true;
            case MotionEvent.ACTION_MOVE:
                for (int i = 0; i < event.getPointerCount(); ++i) {
                    send(EngineNative.TOUCH_MOVE, event, i);
                }
                return true;
            case MotionEvent.ACTION_CANCEL:
                for (int i = 0; i < event.getPointerCount(); ++i) {
                    send(EngineNative.TOUCH_CANCEL, event, i);
                }
                return true;
            default:
                return false;
        }
    }

    private static void send(int action, MotionEvent event, int index) {
        EngineNative.nativeTouch(action, event.getPointerId(index), event.getX(index), event.getY(index));
    }

    // --- the window's edges -----------------------------------------------------------------------

    /** The picture fills the display, the cutout's edge included (the default from API 35 on). */
    private void drawUnderCutout() {
        if (Build.VERSION.SDK_INT >= 28) {
            WindowManager.LayoutParams attributes = getWindow().getAttributes();
            attributes.layoutInDisplayCutoutMode = Build.VERSION.SDK_INT >= 30
                    ? WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_ALWAYS
                    : WindowManager.LayoutParams.LAYOUT_IN_DISPLAY_CUTOUT_MODE_SHORT_EDGES;
            getWindow().setAttributes(attributes);
        }
    }

    /**
     * What the cutout and the system bars (those showing now: in immersive mode, none but a swiped
     * one) cover of the surface, which fills the window.
     */
    @SuppressWarnings("deprecation")
    private void passSafeInsets(WindowInsets insets) {
        int left;
        int top;
        int right;
        int bottom;
        if (Build.VERSION.SDK_INT >= 30) {
            android.graphics.Insets covered =
                    insets.getInsets(WindowInsets.Type.systemBars() | WindowInsets.Type.displayCutout());
            left = covered.left;
            top = covered.top;
            right = covered.right;
            bottom = covered.bottom;
        } else {
            left = insets.getSystemWindowInsetLeft();
            top = insets.getSystemWindowInsetTop();
            right = insets.getSystemWindowInsetRight();
            bottom = insets.getSystemWindowInsetBottom();
            if (Build.VERSION.SDK_INT >= 28) {
                DisplayCutout cutout = insets.getDisplayCutout();
                if (cutout != null) {
                    left = Math.max(left, cutout.getSafeInsetLeft());
                    top = Math.max(top, cutout.getSafeInsetTop());
                    right = Math.max(right, cutout.getSafeInsetRight());
                    bottom = Math.max(bottom, cutout.getSafeInsetBottom());
                }
            }
        }
        EngineNative.nativeSafeInsets(left, top, right, bottom);
    }

    @SuppressWarnings("deprecation")
    private void hideSystemBars() {
        if (Build.VERSION.SDK_INT >= 30) {
            WindowInsetsController controller = getWindow().getInsetsController();
            if (controller != null) {
                controller.hide(WindowInsets.Type.systemBars());
                controller.setSystemBarsBehavior(WindowInsetsController.BEHAVIOR_SHOW_TRANSIENT_BARS_BY_SWIPE);
            }
        } else {
            getWindow().getDecorView().setSystemUiVisibility(View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY
                    | View.SYSTEM_UI_FLAG_FULLSCREEN | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION
                    | View.SYSTEM_UI_FLAG_LAYOUT_STABLE | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION
                    | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN);
        }
    }
}
