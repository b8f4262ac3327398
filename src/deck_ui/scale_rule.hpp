#pragma once
// The kit's one scaling rule, without a toolkit, so every shell sizes its
// controls the same way: design pixels (96 dpi, zoom 1.0) become screen
// pixels by the screen's scale times the user's zoom. Controls take their
// sizes when built; a zoom change rebuilds the window. GUI thread only.

namespace deck_ui {

inline constexpr double ZOOM_MIN = 0.8;
inline constexpr double ZOOM_MAX = 1.6;
inline constexpr double ZOOM_STEP = 0.1;

class Scale {
public:
    // From the screen's dots per inch, limited to 1.0..2.0 (1.0 when the
    // screen does not say). Set once at start, before any control is built.
    void set_screen_dpi(double dpi);
    double screen() const { return screen_; }

    // The user's zoom, as stored: zero means the default 1.0; limited to
    // ZOOM_MIN..ZOOM_MAX, 2 decimals.
    void set_zoom(double value);
    // False, and nothing changes, when the zoom is already at its limit.
    bool bump_zoom(double delta);
    double zoom() const { return zoom_; }

    // A screen too low for the window shrinks it for this run by `fit`
    // (at most 1), never below ZOOM_MIN as shown; the user's zoom stays
    // what the user chose, so the zoom buttons step from it.
    void set_fit(double fit);
    // The zoom the window is drawn at: the user's, fitted to the screen.
    double shown_zoom() const;

    // What one design pixel is on the screen.
    double factor() const { return screen_ * shown_zoom(); }
    int px(double n) const;
    // A font size in points under the zoom; the screen's scale reaches
    // fonts through the toolkit's own points-to-pixels rule.
    int points(int size) const;

private:
    double screen_ = 1.0;
    double zoom_ = 1.0;
    double fit_ = 1.0;
};

// The kit's scale: one window, one rule.
Scale& scale();

// Rounds to the nearest integer, halves to the even neighbour.
int round_even(double value);

inline int px(double n) {
    return scale().px(n);
}

}  // namespace deck_ui
