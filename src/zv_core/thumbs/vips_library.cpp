#include "zv_core/thumbs/vips_library.hpp"

#include <dlfcn.h>

#include <libheif/heif.h>

#include <mutex>

namespace zv_core::thumbs {

namespace {

// The libraries' ABI versions, which the Debian package depends on.
constexpr const char* kVipsLibrary = "libvips.so.42";
constexpr const char* kHeifLibrary = "libheif.so.1";

template <class Function>
bool bind_call(void* library, const char* name, Function& to) {
    to = reinterpret_cast<Function>(::dlsym(library, name));
    return to != nullptr;
}

// glib's calls come with libvips, which depends on glib.
bool bind_all(void* library, VipsCalls& calls) {
    bool bound = true;
    const auto need = [&](const char* name, auto& to) { bound = bind_call(library, name, to) && bound; };
#define ZV_NEED(name) need(#name, calls.name)
    ZV_NEED(vips_init);
    ZV_NEED(vips_cache_set_max);
    ZV_NEED(vips_cache_set_max_mem);
    ZV_NEED(vips_cache_set_max_files);
    ZV_NEED(vips_concurrency_set);
    ZV_NEED(vips_block_untrusted_set);
    ZV_NEED(vips_error_clear);
    ZV_NEED(vips_type_find);
    ZV_NEED(vips_source_new_from_descriptor);
    ZV_NEED(vips_foreign_find_load_source);
    ZV_NEED(vips_nickname_find);
    ZV_NEED(vips_image_new_from_source);
    ZV_NEED(vips_image_get_string);
    ZV_NEED(vips_image_get_width);
    ZV_NEED(vips_image_get_page_height);
    ZV_NEED(vips_image_hasalpha);
    ZV_NEED(vips_thumbnail_source);
    ZV_NEED(vips_array_double_newv);
    ZV_NEED(vips_area_unref);
    ZV_NEED(vips_flatten);
    ZV_NEED(vips_jpegsave_buffer);
    ZV_NEED(g_type_from_name);
    ZV_NEED(g_object_unref);
    ZV_NEED(g_free);
#undef ZV_NEED
    return bound;
}

bool start_vips(const VipsCalls& vips) {
    if (vips.vips_init("zenvel") != 0) return false;
    // Nothing is looked at twice: a cache would only hold memory.
    vips.vips_cache_set_max(0);
    vips.vips_cache_set_max_mem(0);
    vips.vips_cache_set_max_files(0);
    // One core for pictures; the other one stays with the transfers.
    vips.vips_concurrency_set(1);
    vips.vips_block_untrusted_set(TRUE);
    return true;
}

}  // namespace

const VipsCalls* vips_calls() {
    static std::once_flag once;
    static VipsCalls calls{};
    static bool ready = false;
    std::call_once(once, [] {
        // Never closed: glib cannot be unloaded once its types exist.
        void* library = ::dlopen(kVipsLibrary, RTLD_NOW | RTLD_LOCAL);
        ready = library && bind_all(library, calls) && start_vips(calls);
    });
    return ready ? &calls : nullptr;
}

bool heif_decodes_hevc() {
    static std::once_flag once;
    static bool decodes = false;
    std::call_once(once, [] {
        void* library = ::dlopen(kHeifLibrary, RTLD_NOW | RTLD_LOCAL);
        decltype(&::heif_have_decoder_for_format) have_decoder = nullptr;
        decodes = library && bind_call(library, "heif_have_decoder_for_format", have_decoder) &&
                  have_decoder(heif_compression_HEVC) != 0;
    });
    return decodes;
}

}  // namespace zv_core::thumbs
