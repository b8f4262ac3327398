// Test program that takes PowerShell's place. It accepts the arguments the
// firewall code passes, decodes the -EncodedCommand text (base64 of
// UTF-16LE) on its own, and runs it as a small command list of its own
// making, so tests choose what it prints, how it exits, or that it hangs:
//
//   report           print {"args": [...], "command_hex": "...", "stdin": "null"|"other"}
//   out TEXT         write TEXT to standard output
//   outhex HEX       write raw bytes to standard output
//   err TEXT         write TEXT to standard error
//   exit N           end with exit code N
//   hang FILE        write the process id to FILE, then sleep for ever
//
// Commands are separated by ";". Everything after a "#" is a comment, so a
// test can put any text into the script and still check how it arrived.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base64_decode.hpp"
#include "stand_in_system.hpp"

namespace {

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

std::string unhex(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

// The ASCII command part of the UTF-16LE script, before any "#".
std::optional<std::string> commands_of(std::string_view utf16le) {
    std::string out;
    for (std::size_t i = 0; i + 1 < utf16le.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(utf16le[i]) | (static_cast<unsigned char>(utf16le[i + 1]) << 8);
        if (unit == '#') break;
        if (unit >= 0x80) return std::nullopt;
        out.push_back(static_cast<char>(unit));
    }
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> script;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-EncodedCommand") script = zv_test::base64_decode(args[i + 1]);
    if (!script) {
        std::cerr << "stand-in: no decodable -EncodedCommand\n";
        return 97;
    }
    const auto commands = commands_of(*script);
    if (!commands) {
        std::cerr << "stand-in: commands must be ASCII\n";
        return 97;
    }
    std::string_view rest = *commands;
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        const std::string_view command = trim(rest.substr(0, semicolon));
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const auto space = command.find(' ');
        const std::string_view verb = command.substr(0, space);
        const std::string_view arg = space == std::string_view::npos ? std::string_view() : command.substr(space + 1);
        if (verb.empty()) continue;
        if (verb == "report") {
            nlohmann::json record{{"args", args}, {"command_hex", hex(*script)},
                                  {"stdin", stand_in::stdin_is_null() ? "null" : "other"}};
            std::cout << record.dump() << std::flush;
        } else if (verb == "out") {
            std::cout << arg << std::flush;
        } else if (verb == "outhex") {
            std::cout << unhex(arg) << std::flush;
        } else if (verb == "err") {
            std::cerr << arg << std::flush;
        } else if (verb == "exit") {
            return std::atoi(std::string(arg).c_str());
        } else if (verb == "hang") {
            std::ofstream(std::string(arg)) << stand_in::process_id() << std::flush;
            stand_in::sleep_forever();
        } else {
            std::cerr << "stand-in: unknown command " << verb << "\n";
            return 98;
        }
    }
    return 0;
}
