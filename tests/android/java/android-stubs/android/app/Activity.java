package android.app;

import android.content.ComponentCallbacks2;
import android.content.Context;
import android.content.res.AssetManager;
import android.content.res.Resources;
import android.os.Bundle;
import android.view.View;
import android.view.Window;
import android.window.OnBackInvokedDispatcher;

public class Activity extends Context implements ComponentCallbacks2 {
    protected void onCreate(Bundle savedInstanceState) {}
    protected void onDestroy() {}
    protected void onResume() {}
    protected void onPause() {}
    public void onWindowFocusChanged(boolean hasFocus) {}
    public void onTrimMemory(int level) {}
    @Deprecated
    public void onBackPressed() {}
    public Window getWindow() { return null; }
    public void setContentView(View view) {}
    public final void setVolumeControlStream(int streamType) {}
    public OnBackInvokedDispatcher getOnBackInvokedDispatcher() { return null; }
    @Override public Context getApplicationContext() { return null; }
    @Override public Resources getResources() { return null; }
    @Override public AssetManager getAssets() { return null; }
    @Override public java.io.File getFilesDir() { return null; }
    @Override public Object getSystemService(String name) { return null; }
}
