#pragma once
// The kit's font families on Windows, best first: the Windows interface
// font for Chinese, then what stands in where it is missing (a Western
// Windows without the Chinese fonts, or wine with the Noto fonts).

namespace deck_ui::win {

inline constexpr const wchar_t* UI_FAMILIES[] = {L"Microsoft JhengHei UI", L"Microsoft JhengHei",
                                                 L"Noto Sans CJK TC", L"Segoe UI", L"Tahoma"};
inline constexpr const wchar_t* MONO_FAMILIES[] = {L"Consolas", L"Noto Sans Mono CJK TC", L"DejaVu Sans Mono",
                                                   L"Courier New"};

}  // namespace deck_ui::win
