#pragma once
// Part files of uploads in progress, and the clean-up of those that a run
// which was killed mid-upload left behind.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace zv_core::detail {

namespace fs = std::filesystem;

// A fresh part file name for an upload of the cleaned name: the first 40
// characters of it, 8 random hexadecimal digits and the part suffix.
std::string new_part_name(const std::string& cleaned);

// The part file name of a resumable upload: the first 40 characters of the
// cleaned name, 16 hexadecimal digits of a digest of the pass code and the
// upload's id, and the part suffix. A later run of the program over the
// same folder finds the file again from the same pass code and id, and
// from nothing else: the name tells neither.
std::string kept_part_name(const std::string& cleaned, const std::string& token, const std::string& id);

// How long a resumable upload nobody touches keeps its part file, in this
// run and in later ones.
inline constexpr auto RESUMABLE_KEEP = std::chrono::hours(24);

// Gives a complete part file the first free name for `name` in `folder`,
// never replacing a file, even one another program creates meanwhile.
// Holding `lock` across naming and renaming gives two uploads of one name
// two different numbers.
std::error_code rename_into_place(std::mutex& lock, const fs::path& folder, const std::string& name,
                                  const fs::path& part, fs::path& final_path);

// Marks a part file as being written by an upload of this program while it
// lives. Two shares may serve one folder, so every server of the process
// shares the record.
class LivePart {
public:
    explicit LivePart(fs::path path);
    ~LivePart();
    LivePart(const LivePart&) = delete;
    LivePart& operator=(const LivePart&) = delete;

private:
    fs::path path_;
};

// An upload writes its part file at least once per body stall time or
// fails and removes it; one untouched far longer than that, and not ours,
// belongs to a run that is gone.
inline constexpr auto STALE_PART_AGE = std::chrono::minutes(10);

// Removes the part files directly in `folder` that no upload of this
// program is writing and that have not changed for `age`, or for
// `kept_age` when they are a resumable upload's.
void remove_stale_parts(const fs::path& folder, std::chrono::seconds age = STALE_PART_AGE,
                        std::chrono::seconds kept_age = RESUMABLE_KEEP);

}  // namespace zv_core::detail
