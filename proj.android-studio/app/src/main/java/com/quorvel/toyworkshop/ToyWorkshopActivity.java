package com.quorvel.toyworkshop;

import android.app.Activity;
import android.os.Build;
import android.os.Bundle;
import android.view.MotionEvent;
import android.view.SurfaceHolder;
import android.view.SurfaceView;
import android.view.View;
import android.view.WindowInsets;
import android.view.WindowInsetsController;
import android.view.WindowManager;

import com.quorvel.devicehelper.DeviceHelper;

/**
 * Hosts the native game: a full-screen surface the native frame loop draws into, every finger
 * passed on to the engine, the life cycle passed on as pause and resume. The screen stays on while
 * the game shows, and the system bars stay hidden (immersive).
 */
public final class ToyWorkshopActivity extends Activity implements SurfaceHolder.Callback {
    static {
        System.loadLibrary("toyworkshop");
    }

    private SurfaceView surfaceView;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        getWindow().addFlags(WindowManager.LayoutParams.FLAG_KEEP_SCREEN_ON);
        DeviceHelper.init(this);
        EngineNative.nativeStart(getAssets(), getFilesDir().getAbsolutePath(), getString(R.string.message_host));

        surfaceView = new SurfaceView(this);
        surfaceView.getHolder().addCallback(this);
        surfaceView.setOnTouchListener((view, event) -> forwardTouch(event));
        setContentView(surfaceView);
        hideSystemBars();
    }

    @Override
    protected void onResume() {
        super.onResume();
        hideSystemBars();
        EngineNative.nativeResume();
    }

    @Override
    protected void onPause() {
        EngineNative.nativePause();
        super.onPause();
    }

    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        if (hasFocus) {
            hideSystemBars();  // the bars come back after a swipe or a dialog
        }
    }

    /** The game has no use for the back key: a child's stray press must not close it. */
    @Override
    @SuppressWarnings("deprecation")
    public void onBackPressed() {}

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
