#pragma once

#include <dlfcn.h>

namespace pc::test {

// Real pointer and key events injected into the X server through its XTest extension, as a
// user's mouse and keyboard would make them. The libraries are opened at run time so the
// build needs no X development files; `ok()` is false where they are missing.
class XTestInput {
public:
    XTestInput() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        sync_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
        keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
        motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeButtonEvent"));
        key_ =
            reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
        if (open_ && close_ && sync_ && keycode_ && motion_ && button_ && key_) display_ = open_(nullptr);
    }
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;
    ~XTestInput() {
        if (display_) close_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }

    [[nodiscard]] bool ok() const { return display_ != nullptr; }
    void move_to(int x, int y) { motion_(display_, -1, x, y, 0), sync_(display_, 0); }
    void mouse_button(bool down) { button_(display_, 1, down, 0), sync_(display_, 0); }
    // `keysym` as X names it (0xff09 Tab, 0xff0d Return, 0xff54 Down).
    void key(unsigned long keysym, bool down) {
        key_(display_, keycode_(display_, keysym), down, 0), sync_(display_, 0);
    }

private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
};

}  // namespace pc::test
