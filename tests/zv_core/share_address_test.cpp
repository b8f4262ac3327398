// The share URL and the base64 text its QR image travels in.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "zv_core/text/base64.hpp"
#include "zv_core/address/share_address.hpp"

namespace {

constexpr char kToken[] = "AbCdEfGh_-12";

TEST(ShareAddressUrl, AddressPortAndPassCodeAsTheKeyUrl) {
    EXPECT_EQ(zv_core::make_url("192.168.1.20", 8765, kToken), "http://192.168.1.20:8765/?k=AbCdEfGh_-12");
    EXPECT_EQ(zv_core::make_url("192.168.1.20", "8765", kToken), "http://192.168.1.20:8765/?k=AbCdEfGh_-12");
    EXPECT_EQ(zv_core::make_url("10.0.0.2", "08000", kToken), "http://10.0.0.2:8000/?k=AbCdEfGh_-12");
    for (const char* bad : {"", "87a5", "-1", " 8765", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(zv_core::make_url("10.0.0.2", bad, kToken), std::invalid_argument);
    }
}

TEST(QrBase64, StandardAlphabetAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(zv_core::base64_encode(bytes), text);
    }
}

}  // namespace
