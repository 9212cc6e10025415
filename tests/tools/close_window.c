/* Test tool: asks a top-level window, found by its title prefix, to close the
 * way a window manager would (a WM_DELETE_WINDOW message), so the program under
 * test runs its own orderly shut-down. Exit 0 when a window was asked. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

static Window findWindow(Display* d, Window w, const char* prefix) {
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        int match = strncmp(name, prefix, strlen(prefix)) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) found = findWindow(d, children[i], prefix);
        if (children) XFree(children);
    }
    return found;
}

int main(int argc, char** argv) {
    const char* prefix = argc > 1 ? argv[1] : "Tessaranth";
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "close_window: no display\n");
        return 2;
    }
    Window w = findWindow(d, DefaultRootWindow(d), prefix);
    if (!w) {
        fprintf(stderr, "close_window: no window named %s\n", prefix);
        XCloseDisplay(d);
        return 1;
    }
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
    return 0;
}
