package android.content;

import android.content.res.AssetManager;
import android.content.res.Resources;

public abstract class Context {
    public static final String AUDIO_SERVICE = "audio";
    public abstract Context getApplicationContext();
    public abstract Resources getResources();
    public abstract AssetManager getAssets();
    public abstract java.io.File getFilesDir();
    public abstract Object getSystemService(String name);
    public final String getString(int resId) { return null; }
}
