#pragma once
// libvips and libheif, opened when the first picture is asked for instead of
// linked into the program. Linked, they bring over a hundred libraries
// (ImageMagick, poppler, OpenEXR, curl, X11...) that are loaded and
// relocated at every start and hold some 16 MB of the process while it
// serves no picture at all.

#include <vips/vips.h>

namespace zv_core::thumbs {

// The library calls the thumbnail maker uses, under their own names.
struct VipsCalls {
    decltype(&::vips_init) vips_init;
    decltype(&::vips_cache_set_max) vips_cache_set_max;
    decltype(&::vips_cache_set_max_mem) vips_cache_set_max_mem;
    decltype(&::vips_cache_set_max_files) vips_cache_set_max_files;
    decltype(&::vips_concurrency_set) vips_concurrency_set;
    decltype(&::vips_block_untrusted_set) vips_block_untrusted_set;
    decltype(&::vips_error_clear) vips_error_clear;
    decltype(&::vips_type_find) vips_type_find;
    decltype(&::vips_source_new_from_descriptor) vips_source_new_from_descriptor;
    decltype(&::vips_foreign_find_load_source) vips_foreign_find_load_source;
    decltype(&::vips_nickname_find) vips_nickname_find;
    decltype(&::vips_image_new_from_source) vips_image_new_from_source;
    decltype(&::vips_image_get_string) vips_image_get_string;
    decltype(&::vips_image_get_width) vips_image_get_width;
    decltype(&::vips_image_get_page_height) vips_image_get_page_height;
    decltype(&::vips_image_hasalpha) vips_image_hasalpha;
    decltype(&::vips_thumbnail_source) vips_thumbnail_source;
    decltype(&::vips_array_double_newv) vips_array_double_newv;
    decltype(&::vips_area_unref) vips_area_unref;
    decltype(&::vips_flatten) vips_flatten;
    decltype(&::vips_jpegsave_buffer) vips_jpegsave_buffer;
    decltype(&::g_type_from_name) g_type_from_name;
    decltype(&::g_object_unref) g_object_unref;
    decltype(&::g_free) g_free;
};

// The calls, libvips started; null when libvips is missing here or did not
// start. Opened once, on the first call, and kept for the whole process.
const VipsCalls* vips_calls();

// Whether libheif is here and has an HEVC decoder: what HEIC photos need.
bool heif_decodes_hevc();

}  // namespace zv_core::thumbs
