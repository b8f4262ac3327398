/*
 * Lays out, measures and draws text through one process-wide Engine that owns the DirectWrite and
 * Direct2D factories, a render target and a cache of text formats. Measuring and drawing share
 * layout(), so a height from text_height() fits what draw_text() paints at the same width and
 * style. A layout is built for each call and released by its caller, while formats stay until
 * drop_text_formats(), which has to run after a scale change because their pixel sizes are fixed
 * when made. Where a factory could not be created, measuring gives 0 and drawing does nothing.
 */
#include "deck_ui/win/dwrite_text.hpp"

#include <d2d1.h>
#include <dwrite.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/com_ptr.hpp"
#include "deck_ui/win/families.hpp"

namespace deck_ui::win {

namespace {

// Holds the shared text objects. The Direct2D factory is made single-threaded, which means
// Direct2D does no locking of its own, so drawing has to stay on one thread.
class Engine {
public:
    Engine() {
        DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                            reinterpret_cast<IUnknown**>(dwrite_.put()));
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, d2d_.put());
        // Needs dwrite_, so it comes after the factory is created.
        family_ = first_family();
    }
    ~Engine() { drop_formats(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void drop_formats() {
        // The map holds plain pointers with one reference each, so they are released by hand
        // before the entries go. The next format() call makes new ones at the current scale.
        for (auto& [key, format] : formats_) format->Release();
        formats_.clear();
    }

    // The text laid out at `width` (or unbounded); null when DirectWrite
    // is missing. The caller releases it.
    IDWriteTextLayout* layout(std::wstring_view text, const TextStyle& style, float width) {
        IDWriteTextFormat* f = format(style);
        if (!f) return nullptr;
        IDWriteTextLayout* l = nullptr;
        // The height limit of a million pixels is practically none: the text may grow as long as
        // it needs, and text_height() reads how far it got.
        dwrite_->CreateTextLayout(text.data(), static_cast<UINT32>(text.size()), f, width, 1e6f, &l);
        if (!l) return nullptr;
        // Wrapping and alignment are set on the layout, not on the cached format, so styles
        // differing only in these can share one format.
        l->SetWordWrapping(style.wrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
        l->SetTextAlignment(style.align == Align::center ? DWRITE_TEXT_ALIGNMENT_CENTER
                                                         : DWRITE_TEXT_ALIGNMENT_LEADING);
        return l;
    }

    void draw(HDC dc, const RECT& r, std::wstring_view text, const TextStyle& style, COLORREF colour,
              COLORREF background) {
        // The target is bound again for every draw, because each paint brings its own device
        // context and rectangle.
        if (!d2d_ || !bind(dc, r)) return;
        target_->BeginDraw();
        // Everything in the rectangle is drawn here: the target does not
        // keep what GDI drew there before.
        target_->Clear(d2d_colour(background));
        if (IDWriteTextLayout* l = layout(text, style, static_cast<float>(r.right - r.left))) {
            ID2D1SolidColorBrush* brush = nullptr;
            target_->CreateSolidColorBrush(d2d_colour(colour), &brush);
            if (brush) {
                const auto options = static_cast<D2D1_DRAW_TEXT_OPTIONS>(D2D1_DRAW_TEXT_OPTIONS_ENABLE_COLOR_FONT |
                                                                         D2D1_DRAW_TEXT_OPTIONS_CLIP);
                // The origin is the top left of `r`, not of the window, because bind() tied the
                // target to that rectangle. The clip option cuts an unwrapped line off at the
                // layout's width.
                target_->DrawTextLayout({0, 0}, l, brush, options);
                brush->Release();
            }
            l->Release();
        }
        // A lost device is made again at the next paint.
        if (target_->EndDraw() == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) target_.reset();
    }

private:
    std::wstring first_family() {
        if (!dwrite_) return {};
        ComPtr<IDWriteFontCollection> fonts;
        dwrite_->GetSystemFontCollection(fonts.put());
        if (fonts)
            for (const wchar_t* family : UI_FAMILIES) {
                UINT32 index = 0;
                BOOL exists = FALSE;
                // The first family found wins, so the order of UI_FAMILIES is the order of
                // preference.
                if (SUCCEEDED(fonts->FindFamilyName(family, &index, &exists)) && exists) return family;
            }
        // With none of them installed, the first name is used all the same, so family_ is not
        // empty once DirectWrite is there.
        return UI_FAMILIES[0];
    }

    IDWriteTextFormat* format(const TextStyle& style) {
        if (!dwrite_) return nullptr;
        // The key is the size before scaling, so a scale change does not lead to a new entry; the
        // cache has to be dropped instead. If creation fails the slot stays null and the next call
        // tries again.
        auto& slot = formats_[{style.size, style.bold}];
        if (!slot) {
            // Points to pixels at the screen's dots per inch; the zoom is
            // already in the points. The target draws at 96 dpi, so one
            // DirectWrite unit is one pixel.
            const float px = static_cast<float>(scale().points(style.size) * 96 * scale().screen() / 72);
            dwrite_->CreateTextFormat(family_.c_str(), nullptr,
                                      style.bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                                      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, std::round(px), L"zh-tw",
                                      &slot);
        }
        return slot;
    }

    bool bind(HDC dc, const RECT& r) {
        // The target is made on first use and kept, since only the binding changes from paint to
        // paint.
        if (!target_) {
            const D2D1_RENDER_TARGET_PROPERTIES props{D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                                      {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE},
                                                      96,
                                                      96,
                                                      D2D1_RENDER_TARGET_USAGE_NONE,
                                                      D2D1_FEATURE_LEVEL_DEFAULT};
            d2d_->CreateDCRenderTarget(&props, target_.put());
            if (!target_) return false;
            // Set once here because it belongs to the target and lasts as long as it does.
            target_->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
        }
        return SUCCEEDED(target_->BindDC(dc, &r));
    }

    // Direct2D takes channels from 0 to 1, so 255 becomes 1.0; text and background are fully
    // opaque.
    static D2D1_COLOR_F d2d_colour(COLORREF c) {
        return {GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 1.0f};
    }

    ComPtr<IDWriteFactory> dwrite_;
    ComPtr<ID2D1Factory> d2d_;
    ComPtr<ID2D1DCRenderTarget> target_;
    std::wstring family_;
    // Size and bold to format. The engine owns one reference to each, released in drop_formats().
    std::map<std::pair<int, bool>, IDWriteTextFormat*> formats_;
};

Engine& engine() {
    // Built at first use, so the factories and the font search cost nothing until a text is
    // measured or drawn.
    static Engine text;
    return text;
}

}  // namespace

int text_height(std::wstring_view text, const TextStyle& style, int width) {
    // An empty text still takes one line, as a label without text does.
    const std::wstring_view measured = text.empty() ? std::wstring_view(L" ") : text;
    // A width of zero or less counts as unbounded, so a control not yet placed measures as if
    // nothing wrapped.
    IDWriteTextLayout* l = engine().layout(measured, style, static_cast<float>(width > 0 ? width : 1e6));
    if (!l) return 0;
    DWRITE_TEXT_METRICS m{};
    l->GetMetrics(&m);
    l->Release();
    // Rounded up so that the last line is not cut: 17.2 becomes 18.
    return static_cast<int>(std::ceil(m.height));
}

int text_width(std::wstring_view text, const TextStyle& style) {
    // A copy with wrapping off, so only line breaks in the text itself can split it.
    TextStyle one_line = style;
    one_line.wrap = false;
    IDWriteTextLayout* l = engine().layout(text, one_line, 1e6f);
    if (!l) return 0;
    DWRITE_TEXT_METRICS m{};
    l->GetMetrics(&m);
    l->Release();
    // Trailing spaces count, which the plain width in these metrics leaves out.
    return static_cast<int>(std::ceil(m.widthIncludingTrailingWhitespace));
}

void draw_text(HDC dc, const RECT& r, std::wstring_view text, const TextStyle& style, COLORREF colour,
               COLORREF background) {
    engine().draw(dc, r, text, style, colour, background);
}

void drop_text_formats() {
    engine().drop_formats();
}

}  // namespace deck_ui::win
