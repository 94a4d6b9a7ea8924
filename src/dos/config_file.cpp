// The library would write the file in place and say nothing of a failure, so a full disk would cost the user's
// settings. It works on a draft in memory instead, and only a complete draft replaces the file.

#include "dos/config_file.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "dos/config.h"
#include "util/files.h"
#include "util/line_alignment.h"
#include "util/text.h"

namespace {

namespace fs = std::filesystem;

/// A byte that the library would not read as itself is given to it as the character U+0700 plus the byte: two bytes
/// in UTF-8, of which the first is one of these four leads. The library neither trims such a character nor compares
/// it without regard to case.
constexpr uint8_t first_byte_form_lead = 0xDC, last_byte_form_lead = 0xDF;

std::string byte_form(uint8_t byte) {
    return {static_cast<char>(first_byte_form_lead | byte >> 6), static_cast<char>(0x80 | (byte & 0x3F))};
}

bool is_byte_form(std::string_view text) {
    const auto byte = [text](size_t at) { return static_cast<uint8_t>(text[at]); };
    return text.size() >= 2 && byte(0) >= first_byte_form_lead && byte(0) <= last_byte_form_lead &&
           (byte(1) & 0xC0) == 0x80;
}

/// One line as the user wrote it, and what the library reads in its place.
struct user_line {
    std::string text;      // without its line end
    std::string ending;    // "\n", "\r\n", or nothing on a last line
    std::string readable;  // in the form that the library writes back unchanged
};

/// A heading and the names of the keys under it, up to the next heading.
struct section_keys {
    const std::string* heading;
    std::vector<std::string_view> names;
};

struct config_file {
    std::filesystem::path path;
    std::string byte_order_mark;  // an editor's, kept for it
    std::vector<user_line> lines;
    std::vector<section_keys> sections;  // of `lines`, in their order
    std::string saved_text;              // as the library reads it
    std::string written_text;            // as the library writes it back, which it does without the padding
    int draft = -1;
    std::filesystem::path draft_name = {};    // by which the library reaches the draft
    std::filesystem::path draft_folder = {};  // made for the draft, where no name of the system reaches it
    bool may_save = false;
} file;

/// Keys under a heading that cannot be read go to a section of this name, which nothing asks for, rather than to
/// the section before it, which may be another game's or the general one.
constexpr std::string_view unread_section = "[-passed-over-]";

/// What the draft holds, read through its own descriptor: the library writes it by name, through a new one.
std::optional<std::string> draft_text() {
    std::string text;
    char block[4096];
    for (ssize_t count; (count = pread(file.draft, block, sizeof block, static_cast<off_t>(text.size()))) != 0;) {
        if (count < 0 && errno != EINTR)
            return std::nullopt;
        if (count > 0)
            text.append(block, static_cast<size_t>(count));
    }
    return text;
}

bool fill_draft(const std::string& text) {
    return write(file.draft, text.data(), text.size()) == std::ssize(text) && draft_text() == text;
}

/// Whether the library, opening the draft by this name, opens the draft itself and not some other file.
bool names_draft(const fs::path& name) {
    struct stat by_name {};
    struct stat by_descriptor {};
    return stat(name.c_str(), &by_name) == 0 && fstat(file.draft, &by_descriptor) == 0 &&
           by_name.st_dev == by_descriptor.st_dev && by_name.st_ino == by_descriptor.st_ino;
}

/// Where there is no /proc, as in a container or a jail that lacks it, the draft is a file in a folder of the
/// program's own that only the user may enter. Each exists only while the library reads or writes it, so that a
/// program killed between leaves neither behind; the folder is made again under its first name, which fails where
/// anything else holds that name now. Answers why it cannot be made, if so.
std::optional<std::string> name_draft_in_folder() {
    const auto refused = [](const fs::path& path) {
        const int error = errno;
        return format_text("%s: %s", escaped(path.native()).c_str(), std::strerror(error));
    };
    const bool is_new = file.draft_folder.empty();
    if (is_new) {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        std::string folder = ((error ? fs::path("/tmp") : temporary) / "vexo-settings-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return refused(folder);
        file.draft_folder = folder;
        file.draft_name = file.draft_folder / "vexo.cfg";
    } else if (mkdir(file.draft_folder.c_str(), 0700) != 0) {
        return refused(file.draft_folder);
    }
    file.draft = open(file.draft_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file.draft < 0 || !fill_draft(file.saved_text))
        return refused(file.draft_name);
    return std::nullopt;
}

/// Between the library's reads and writes, the draft in a folder goes with its folder.
void unname_draft() {
    if (file.draft_folder.empty())
        return;
    unlink(file.draft_name.c_str());
    rmdir(file.draft_folder.c_str());
    if (file.draft >= 0)
        close(file.draft);
    file.draft = -1;
}

/// The draft, in memory and named through /proc, or else in a folder. Answers why neither can be made, if so.
std::optional<std::string> start_draft() {
    file.draft = memfd_create("configuration", MFD_CLOEXEC);
    if (file.draft >= 0) {
        file.draft_name = format_text("/proc/self/fd/%d", file.draft);
        if (fill_draft(file.saved_text) && names_draft(file.draft_name))
            return std::nullopt;
        close(file.draft);
    }
    const std::optional<std::string> why = name_draft_in_folder();
    if (why)
        unname_draft();
    return why;
}

/// The library's blanks beyond ASCII's: the Unicode spaces that it trims and splits at, in UTF-8. Others, such as the
/// no-break space U+00A0, the zero width space U+200B or U+2029, it keeps as a part of a name or a value.
constexpr std::string_view wide_blanks[] = {
    "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u202F", "\u3000",
};

/// The bytes of the blank that `text` begins with, as the library reads blanks, or 0. Each wide one is three bytes.
size_t blank_at_start(std::string_view text) {
    if (!text.empty() && ascii_is_space(text.front()))
        return 1;
    return std::ranges::any_of(wide_blanks, [text](std::string_view blank) { return text.starts_with(blank); }) ? 3 : 0;
}

size_t blank_at_end(std::string_view text) {
    if (!text.empty() && ascii_is_space(text.back()))
        return 1;
    return std::ranges::any_of(wide_blanks, [text](std::string_view blank) { return text.ends_with(blank); }) ? 3 : 0;
}

std::string_view without_leading_blanks(std::string_view text) {
    for (size_t blank; (blank = blank_at_start(text)) != 0;)
        text.remove_prefix(blank);
    return text;
}

/// Without the blanks around it, as the library trims a name or a value.
std::string_view trim_blanks(std::string_view text) {
    text = without_leading_blanks(text);
    for (size_t blank; (blank = blank_at_end(text)) != 0;)
        text.remove_suffix(blank);
    return text;
}

bool has_blank(std::string_view text) {
    for (; !text.empty(); text.remove_prefix(1)) {
        if (blank_at_start(text) != 0)
            return true;
    }
    return false;
}

enum class line_kind { empty, comment, section, other };

/// As the library reads a line. A line of blanks is not empty to it.
line_kind kind_of(std::string_view line) {
    if (line.empty())
        return line_kind::empty;
    const std::string_view rest = without_leading_blanks(line);
    const char lead = rest.empty() ? ' ' : rest.front();
    return lead == '[' ? line_kind::section : lead == '#' ? line_kind::comment : line_kind::other;
}

/// "[name]", with blanks and a comment after it if the user likes.
bool is_heading(std::string_view line) {
    const size_t close = line.find(']');
    const std::string_view name = line.substr(1, close - 1), rest = trim_blanks(line.substr(close + 1));
    return close != line.npos && !name.empty() && !has_blank(name) && name.find_first_of("[#=;") == name.npos &&
           (rest.empty() || rest.starts_with('#'));
}

/// "name = value". The library would read a name up to the first blank or "#", one that begins with "[" as a
/// heading, and a line without "=" as a key too; its value begins after the blanks and "=" signs that follow the name.
/// A key without a value counts as missing, and would be given its default in the user's own line.
std::optional<std::string> key_line(std::string_view line) {
    const size_t equals = line.find('=');
    const std::string_view name = trim_blanks(line.substr(0, equals));
    if (equals == line.npos || name.empty() || has_blank(name) || name.find_first_of("[;") == 0 ||
        name.find('#') != name.npos)
        return std::nullopt;
    std::string_view value = line.substr(equals);
    while (!value.empty() && (value.front() == '=' || blank_at_start(value) != 0))
        value.remove_prefix(value.front() == '=' ? 1 : blank_at_start(value));
    if (trim_blanks(value).empty())
        return std::nullopt;
    return std::string(name) + " = " + std::string(trim_blanks(value));
}

/// The library reads its text as UTF-8 and garbles what is not. So each byte that begins no character reaches it in
/// its `byte_form`, which the library keeps as it is and `config_as_written` turns back into the byte. The characters
/// U+0700 to U+07FF themselves, rare in a settings file, reach it byte by byte the same way, so that none that the
/// library holds is mistaken for a byte. A character written in more bytes than it needs is no character either: the
/// library would write it back in fewer. A NUL would end the library's line, and becomes "?". A CR stays, for it is a
/// blank to the library too, until `without_crs`.
std::string as_utf8(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    while (!line.empty()) {
        const size_t length = utf8_character_length(line);
        if (line.front() == '\0') {
            text += '?';
        } else if (length == 0 || is_byte_form(line.substr(0, length))) {
            for (const char byte : line.substr(0, std::max<size_t>(length, 1)))
                text += byte_form(static_cast<uint8_t>(byte));
        } else {
            text += line.substr(0, length);
        }
        line.remove_prefix(std::max<size_t>(length, 1));
    }
    return text;
}

/// The library ends a line at a lone CR as well, which for the user is a part of the line; it reaches the library in
/// its `byte_form` instead.
std::string without_crs(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text)
        line += c == '\r' ? byte_form('\r') : std::string(1, c);
    return line;
}

/// The library reads a line into a block of 256 bytes that it doubles whenever the line reaches its last byte, but
/// it looks for room before each character as if none took more than one: a character of several bytes that begins
/// within two bytes of the block's end is written past it, and so is the end mark after one that fills the block at
/// the end of the line. The allocator's slack hides that in most programs, not in all, and the character's last
/// bytes may be lost. Blanks move a line's characters clear of those ends: the
/// library keeps a comment or a line of blanks as it is, so blanks go into it before each character that would
/// cross; it passes over blanks in front of a key or a heading, and writes those back in a form of its own.
constexpr size_t first_line_block = 256;

/// The bytes of a character that begins with `lead`, as the library counts them: by the lead byte alone. A character
/// of two bytes ends at the end of a block at the furthest, so only the end mark after one can cross; the bytes that
/// reach the library in their `byte_form` leave a line of any length clear of its blocks' ends but for that.
size_t library_character_width(uint8_t lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

/// Where the first character of `line` begins that the library would write past the end of a line block.
std::optional<size_t> character_across_a_line_block_end(std::string_view line) {
    size_t block = first_line_block;
    for (size_t at = 0; at < line.size();) {
        const size_t width = library_character_width(static_cast<uint8_t>(line[at]));
        while (block <= at)
            block *= 2;
        const bool is_last = at + width >= line.size();
        if (at + 2 <= block && (at + width > block || (is_last && at + width == block)))
            return at;
        at += width;
    }
    return std::nullopt;
}

/// A comment or a line of blanks, which the library writes back as it was given.
std::string comment_clear_of_line_block_ends(std::string line) {
    while (const std::optional<size_t> at = character_across_a_line_block_end(line))
        line.insert(*at, 1, ' ');  // one or two move any character clear
    return line;
}

/// A key or a heading. The blanks in front move every character at once, and a long line may need many, or find
/// none that serve: then nothing.
std::optional<std::string> key_clear_of_line_block_ends(std::string line) {
    constexpr size_t most_blanks = first_line_block;
    for (size_t blanks = 0; blanks <= most_blanks; ++blanks) {
        if (std::string padded = std::string(blanks, ' ') + line; !character_across_a_line_block_end(padded))
            return padded;
    }
    return std::nullopt;
}

/// Why a key or a heading that no blanks move clear is passed over.
constexpr const char* garbled_by_the_library = "at this length the settings library garbles some of its characters";

void report_passed_over(const char* file_name, int number, std::string_view line, const char* why) {
    std::printf("%s, line %d: \"%s\" is passed over%s\n", file_name, number, config_quoted(line).c_str(), why);
}

/// What the library is given for a line, but for its CRs, in the form in which it writes the line back. A line that
/// it would read wrongly, or rewrite, becomes a comment; the user's own text goes back into the file in its place.
std::string readable_line(std::string_view written, int number, const char* file_name, bool under_heading) {
    const std::string text = as_utf8(written);
    const std::string_view line = text, trimmed = trim_blanks(line);
    switch (kind_of(line)) {
        case line_kind::empty:
        case line_kind::comment: return std::string(line);
        case line_kind::section:
            if (is_heading(trimmed)) {
                const std::string heading(trimmed.substr(0, trimmed.find(']') + 1));
                if (key_clear_of_line_block_ends(heading))
                    return heading;
                if (file_name)
                    report_passed_over(
                        file_name, number, written,
                        format_text(", and the keys under it with it: %s", garbled_by_the_library).c_str());
                return std::string(unread_section);
            }
            if (file_name)
                report_passed_over(file_name, number, written,
                                   ", and the keys under it with it: a section is named as [name]");
            return std::string(unread_section);
        case line_kind::other:
            if (trimmed.empty())
                return std::string(line);
            if (trimmed.starts_with(';'))  // a comment too, to most people
                return "#" + std::string(line);
            if (std::optional<std::string> key = key_line(trimmed)) {
                if (!key_clear_of_line_block_ends(*key)) {
                    if (file_name)
                        report_passed_over(file_name, number, written,
                                           format_text(": %s", garbled_by_the_library).c_str());
                    return "#" + std::string(line);
                }
                if (!under_heading && file_name)
                    report_passed_over(file_name, number, written, ": a key is read only under a [section]");
                return *key;
            }
            if (file_name)
                report_passed_over(file_name, number, written,
                                   ": it is neither \"name = value\", a [section] nor a # comment");
            return "#" + std::string(line);
    }
    return std::string(line);
}

/// A CR among the blanks that begin a line, or make it up, stays a blank to the library, as it is to the user.
std::string readable_form(std::string_view written, int number, const char* file_name, bool under_heading) {
    std::string line = readable_line(written, number, file_name, under_heading);
    const auto lead = static_cast<std::ptrdiff_t>(line.size() - without_leading_blanks(line).size());
    std::replace(line.begin(), line.begin() + lead, '\r', ' ');
    return without_crs(line);
}

bool is_kept_as_given(std::string_view line) {
    const line_kind kind = kind_of(line);
    return kind == line_kind::comment || (kind == line_kind::other && trim_blanks(line).empty());
}

/// The text that the library is given for its own `text`, each line clear of its blocks' ends.
std::string library_input(std::string_view text) {
    std::string input;
    input.reserve(text.size());
    for (const std::string_view line : split_lines(text)) {
        // The keys and headings that no blanks move clear were passed over; the library's own are short.
        input += is_kept_as_given(line) ? comment_clear_of_line_block_ends(std::string(line))
                                        : key_clear_of_line_block_ends(std::string(line)).value_or(std::string(line));
        input += '\n';
    }
    return input;
}

/// A line that is passed over is named on the console, unless the file is not to be read.
std::vector<user_line> lines_of(std::string_view text, const char* file_name) {
    std::vector<user_line> lines;
    bool under_heading = false;  // even one that cannot be read, which names the keys under it itself
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end), ending = end == text.npos ? "" : "\n";
        if (line.ends_with('\r') && !ending.empty()) {
            line.remove_suffix(1);
            ending = "\r\n";
        }
        text.remove_prefix(line.size() + ending.size());
        const int number = static_cast<int>(lines.size()) + 1;
        std::string readable = readable_form(line, number, file_name, under_heading);
        if (is_kept_as_given(readable))
            readable = comment_clear_of_line_block_ends(std::move(readable));  // the library writes it back so
        lines.push_back({std::string(line), std::string(ending), std::move(readable)});
        under_heading = under_heading || kind_of(lines.back().readable) == line_kind::section;
    }
    return lines;
}

/// The library adds a key to a section after the run of lines that follows its name, up to the first empty line,
/// so a section that runs straight into the next would give its new keys to that one. An empty line goes before
/// each such section, and before the comments that head it, which leaves every key where it was. Such a line is
/// the file's own from then on, with the line end of the others.
///
/// A section that the library adds goes after the file's last line, and straight after it where that is a heading,
/// which would run into the new one: an empty line follows such a heading, as it follows one with a key under it.
void set_sections_apart(std::vector<user_line>& lines) {
    std::vector<user_line> apart;
    apart.reserve(lines.size() + 1);
    size_t heading = 0;       // where the comments that would head a section begin, in `apart`
    bool follows_gap = true;  // the start of the file counts as one
    for (user_line& line : lines) {
        const line_kind kind = kind_of(line.readable);
        if (kind == line_kind::section && !follows_gap)  // moves only the comments that head it
            apart.insert(apart.begin() + static_cast<std::ptrdiff_t>(heading), user_line{});
        apart.push_back(std::move(line));
        if (kind != line_kind::comment) {
            heading = apart.size();
            follows_gap = kind == line_kind::empty;
        }
    }
    if (!apart.empty() && kind_of(apart.back().readable) == line_kind::section)
        apart.push_back({});
    lines = std::move(apart);
}

/// What the library lists for each section, read from the lines that it is given. The library itself would compare
/// each name with every other in the section, which takes time with the square of the section's keys.
std::vector<section_keys> sections_of(const std::vector<user_line>& lines) {
    std::vector<section_keys> sections;
    for (const user_line& line : lines) {
        const std::string_view text = line.readable;
        if (kind_of(text) == line_kind::section)
            sections.push_back({&line.readable, {}});
        else if (kind_of(text) == line_kind::other && !trim_blanks(text).empty() && !sections.empty())
            sections.back().names.push_back(text.substr(0, text.find(" = ")));  // in the form of `key_line`
    }
    return sections;
}

std::string readable_text(const std::vector<user_line>& lines) {
    std::string text;
    for (const user_line& line : lines)
        text += line.readable + "\n";
    return text;
}

/// A line with the heading that it is under, by the heading's number. The library moves no line to another section,
/// so a line is only ever matched with one under the same heading.
struct placed_line {
    uint32_t heading;
    std::string_view text;
    bool operator==(const placed_line&) const = default;
};

/// A number for each heading, the same in both texts. A heading is hashed once, rather than once for each line under
/// it, for the user's file may have one of any length.
using heading_numbers = std::unordered_map<std::string_view, uint32_t>;

template <typename Line, typename Text>
std::vector<placed_line> placed(heading_numbers& headings, const std::vector<Line>& lines, Text text_of) {
    std::vector<placed_line> placed;
    uint32_t heading = 0;  // none yet, a name that no heading has
    for (const Line& line : lines) {
        const std::string_view text = text_of(line);
        if (kind_of(text) == line_kind::section)
            heading = headings.try_emplace(text, static_cast<uint32_t>(headings.size() + 1)).first->second;
        placed.push_back({heading, text});
    }
    return placed;
}

/// The edits past which the alignment is coarser. The library only adds lines, and where it would write one
/// otherwise the line is given to it in that form, so a real file needs few. The fuzz build allows none, so that its
/// small files reach the coarser alignment wherever a line that the library adds is the same as one of the user's.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int most_edits = 0;
#else
constexpr int most_edits = 1024;
#endif

struct placed_line_hash {
    size_t operator()(const placed_line& line) const {
        return std::hash<std::string_view>()(line.text) * 31 + line.heading;
    }
};

/// For each line given, the number of the written line that is the same line, or nothing. A written line that is
/// none of those given is one that the library added, and is left out before the two are aligned: what is left
/// differs by a few edits, and it is with the edits that the alignment's cost grows.
std::vector<std::optional<size_t>> matched_lines(const std::vector<placed_line>& given,
                                                 const std::vector<placed_line>& written) {
    std::unordered_map<placed_line, uint32_t, placed_line_hash> numbers;  // one for each line's text and heading
    std::vector<uint32_t> given_numbers, kept;
    for (const placed_line& line : given)
        given_numbers.push_back(numbers.try_emplace(line, static_cast<uint32_t>(numbers.size())).first->second);
    std::vector<size_t> written_at;  // of the lines kept
    for (size_t i = 0; i < written.size(); ++i) {
        if (const auto found = numbers.find(written[i]); found != numbers.end()) {
            kept.push_back(found->second);
            written_at.push_back(i);
        }
    }
    std::vector<std::optional<size_t>> same = aligned_lines(given_numbers, kept, most_edits);
    for (std::optional<size_t>& number : same) {
        if (number)
            number = written_at[*number];
    }
    return same;
}

/// The library's text with the user's own lines put back in place of those that it was given for them.
std::string users_text(std::string_view written) {
    const std::vector<std::string_view> out = split_lines(written);
    heading_numbers headings;
    const std::vector<std::optional<size_t>> same = matched_lines(
        placed(headings, file.lines, [](const user_line& line) -> std::string_view { return line.readable; }),
        placed(headings, out, [](std::string_view line) { return line; }));
    const std::string ending =
        file.lines.empty() || file.lines.front().ending.empty() ? "\n" : file.lines.front().ending;
    std::vector<const user_line*> users(out.size());
    for (size_t i = 0; i < same.size(); ++i) {
        if (const std::optional<size_t> at = same[i])
            users[*at] = &file.lines[i];
    }
    std::string text = file.byte_order_mark;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool is_last = i + 1 == out.size();
        if (const user_line* line = users[i])
            text += line->text + (line->ending.empty() && !is_last ? ending : line->ending);
        else
            text += std::string(out[i]) + ending;
    }
    return text;
}

}  // namespace

std::string config_as_written(std::string_view read) {
    std::string text;
    text.reserve(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const auto byte = [read](size_t at) { return static_cast<uint8_t>(read[at]); };
        if (is_byte_form(read.substr(i))) {
            text += static_cast<char>((byte(i) & 0x03) << 6 | (byte(i + 1) & 0x3F));
            ++i;
        } else {
            text += read[i];
        }
    }
    return text;
}

std::string config_as_read(std::string_view written) {
    return without_crs(as_utf8(written));
}

std::string config_quoted(std::string_view text) {
    constexpr size_t quoted_length = 80;
    return escaped(text, quoted_length);
}

void config_open(const char* file_name) {
    const std::optional<std::string> text = read_text_file(file_name);
    std::string_view written = text ? std::string_view(*text) : "";
    const bool has_mark = written.starts_with(utf8_byte_order_mark);
    if (has_mark)
        written.remove_prefix(utf8_byte_order_mark.size());
    std::vector<user_line> lines = lines_of(written, ignore_config_flag ? nullptr : file_name);
    set_sections_apart(lines);
    const std::string readable = readable_text(lines);
    file = {file_name, std::string(has_mark ? utf8_byte_order_mark : ""), std::move(lines), {}, library_input(readable),
            readable};
    file.sections = sections_of(file.lines);

    // What is there but cannot be read must not be replaced by the defaults.
    const bool is_missing = access(file_name, F_OK) != 0;
    if (!text && !is_missing && !ignore_config_flag)
        std::printf("Unable to read %s: %s. It is left as it is, and the built-in settings are used\n", file_name,
                    unreadable_because(file_name).c_str());
    file.may_save = text || is_missing;
    if (file.may_save) {
        if (const std::optional<std::string> why = start_draft()) {
            if (!ignore_config_flag)
                std::printf("%s will not be saved, for its draft cannot be made (%s). Its settings are in effect\n",
                            file_name, why->c_str());
            file.may_save = false;
        }
    }
    if (file.may_save)
        set_config_file(file.draft_name.c_str());
    else
        set_config_data(file.saved_text.data(), static_cast<int>(file.saved_text.size()));
    unname_draft();
}

const char* config_file_name() {
    return file.path.c_str();
}

std::vector<std::string> config_section_keys(std::string_view section) {
    // The library puts brackets around a section's name where it lacks them.
    const std::string heading =
        (section.starts_with('[') ? "" : "[") + config_as_read(section) + (section.ends_with(']') ? "" : "]");
    std::vector<std::string> names;
    for (const section_keys& keys : file.sections) {
        if (ustricmp(keys.heading->c_str(), heading.c_str()) == 0)
            names.insert(names.end(), keys.names.begin(), keys.names.end());
    }
    return names;
}

void config_save() {
    if (!file.may_save)
        return;
    if (!file.draft_folder.empty()) {
        if (const std::optional<std::string> why = name_draft_in_folder()) {
            unname_draft();
            report_failure(format_text("Unable to write %s: its draft cannot be made again (%s)", file.path.c_str(),
                                       why->c_str()));
            file.may_save = false;
            return;
        }
    }
    errno = 0;
    flush_config_file();
    const std::optional<std::string> text = errno == 0 ? draft_text() : std::nullopt;
    unname_draft();
    if (!text) {
        report_write_failure(file.path, errno);
        file.may_save = false;                                            // the draft is incomplete
    } else if (*text != file.saved_text && *text != file.written_text) {  // the library leaves an unchanged draft
        file.written_text = *text;
        file.saved_text = library_input(*text);
        replace_text_file(file.path, users_text(*text));
    }
}

void config_close() {
    config_save();
    set_config_data("", 0);  // the library forgets the draft's name
    if (file.draft >= 0)
        close(file.draft);
    file = {};
}
