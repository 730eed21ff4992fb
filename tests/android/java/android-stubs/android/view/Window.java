package android.view;

public abstract class Window {
    public void addFlags(int flags) {}
    public WindowManager.LayoutParams getAttributes() { return null; }
    public void setAttributes(WindowManager.LayoutParams a) {}
    public WindowInsetsController getInsetsController() { return null; }
    public abstract View getDecorView();
}
