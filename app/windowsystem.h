// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

// Qt answers a window system it cannot reach (no display, say) with an abort
// and several lines about plugins. From the making of a WindowSystemStart to
// its started(), that failure is instead one line that tells what does not
// need a display, and exit status 1; any other message Qt gives meanwhile is
// passed on at started().
class WindowSystemStart {
public:
    WindowSystemStart();
    ~WindowSystemStart();
    WindowSystemStart(const WindowSystemStart &) = delete;
    WindowSystemStart &operator=(const WindowSystemStart &) = delete;
    // The application object is made: the window system answered.
    void started();
};

} // namespace app
