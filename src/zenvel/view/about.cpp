/*
 * Joins version, description, licence and the caller's settings line into one text of several
 * lines.
 */
#include "zenvel/view/about.hpp"

namespace zenvel {

std::string about_text(const std::string& settings_file) {
    return std::string("Zenvel ") + ZENVEL_VERSION +
           "\n手機和電腦互傳檔案：不用裝 App、不用傳輸線、不用帳號。\n\n"
           "MIT 授權　© The Zenvel developers\n" +
           settings_file;
}

}  // namespace zenvel
