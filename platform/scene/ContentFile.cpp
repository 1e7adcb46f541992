/*
 * Reads a content file into memory and turns its text into a JSON value, putting each failure into
 * words. ReadText checks the opened descriptor before it reads, and the text it fills can then go
 * to ParseJson. ParseJson runs the library's SAX parser through TrackingSax, which passes the
 * events on to the library's DOM builder and keeps a stack of the open lists and objects beside
 * it. That stack gives the JSON pointer of a problem, while the parser's byte position gives its
 * line and column.
 */
#include "platform/scene/ContentFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

// Takes the errno value itself, so a caller must pass it before another system call can overwrite
// it.
std::string WhyNot(int error) {
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EISDIR:
            return "is a folder";
        case ENOTDIR:
            return "a part of its folder path is not a folder";
        default:
            return std::strerror(error);
    }
}

std::string LineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Builds the value as the library's own parse does, while keeping the path to
// the value being read, so that a problem the parser meets (a syntax error, a
// number too large) or a nesting too deep is reported where it is.
template <typename JsonType>
class TrackingSax {
public:
    using number_integer_t = typename JsonType::number_integer_t;
    using number_unsigned_t = typename JsonType::number_unsigned_t;
    using number_float_t = typename JsonType::number_float_t;
    using string_t = typename JsonType::string_t;
    using binary_t = typename JsonType::binary_t;

    // The false tells the DOM builder not to throw. It writes straight into `out`, so `out`, the
    // text and the problem must all outlive this object.
    TrackingSax(JsonType& out, std::string_view fileText, ContentReadError& problem)
        : dom(out, false), text(fileText), error(problem) {}

    // Value() counts the element in its enclosing list before the builder gets it. A false from
    // any of these callbacks stops the parse.
    bool null() { return Value() && dom.null(); }
    bool boolean(bool v) { return Value() && dom.boolean(v); }
    bool number_integer(number_integer_t v) { return Value() && dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return Value() && dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) {
        return Value() && dom.number_float(v, s);
    }
    bool string(string_t& v) { return Value() && dom.string(v); }
    bool binary(binary_t& v) { return Value() && dom.binary(v); }
    bool start_object(std::size_t n) { return Enter(false) && dom.start_object(n); }
    bool end_object() {
        // The enclosing frame still holds its own key or count, so the path carries on from there.
        frames.pop_back();
        return dom.end_object();
    }
    bool start_array(std::size_t n) { return Enter(true) && dom.start_array(n); }
    bool end_array() {
        frames.pop_back();
        return dom.end_array();
    }
    bool key(string_t& k) {
        frames.back().key = k;
        return dom.key(k);
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        error.jsonPath = Path();
        // The parser's position counts the bytes read, the offending one included, so one less is
        // its index. Zero is kept as it is, since taking one from an unsigned zero would wrap
        // round.
        const std::string where = LineAndColumn(text, position > 0 ? position - 1 : 0);
        if (e.id == 406)  // out_of_range: a number beyond what a double holds
            error.message = "the number " + token + " is too large (at " + where + ")";
        else
            error.message = "not valid JSON at " + where;
        return false;
    }

private:
    struct Frame {
        bool array = false;
        size_t next = 0;  // arrays: elements begun so far
        std::string key;  // objects: the key whose value is being read
    };

    // Returns true in every case, so that it can stand in front of the builder's call in one
    // expression.
    bool Value() {
        if (!frames.empty() && frames.back().array) ++frames.back().next;
        return true;
    }
    bool Enter(bool array) {
        // With 256 levels open the next one is refused before it is counted, so Path() names the
        // refused element itself.
        if (frames.size() >= static_cast<size_t>(ContentFile::kMaxJsonDepth)) {
            error.jsonPath = Path();
            error.message = "nested deeper than " + std::to_string(ContentFile::kMaxJsonDepth) +
                            " levels of lists and objects";
            return false;
        }
        // Must come before the push: the new list or object is an element of the frame that is on
        // top now.
        Value();
        frames.push_back({array, 0, {}});
        return true;
    }
    // The JSON pointer of the value about to be read.
    std::string Path() const {
        std::string path;
        for (size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            path += '/';
            if (f.array) {
                // In an outer list the element being read is already counted, hence the minus one;
                // in the innermost list the next one is meant. For {"a":[5,{"b":1e999}]} the list
                // has begun two elements, so the path is /a/1/b.
                path += std::to_string(i + 1 == frames.size() ? f.next : f.next - 1);
                continue;
            }
            for (char c : f.key) {
                // A JSON pointer splits on slashes, so a key such as a/b~ is written a~1b~0.
                if (c == '~')
                    path += "~0";
                else if (c == '/')
                    path += "~1";
                else
                    path += c;
            }
        }
        return path;
    }

    nlohmann::detail::json_sax_dom_parser<JsonType> dom;
    std::string_view text;
    ContentReadError& error;
    std::vector<Frame> frames;
};

}  // namespace

bool ContentFile::ReadText(const std::filesystem::path& file, std::string& text, std::string& why) {
    struct stat info {};
    return ReadText(file, text, why, info);
}

bool ContentFile::ReadText(const std::filesystem::path& file, std::string& text, std::string& why,
                           struct stat& info) {
    // Non-blocking, so that a FIFO put in the file's place does not wait for a
    // writer; the check below then refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Emptied before the first return, so a failed read leaves no text of an earlier file behind.
    text.clear();
    if (fd < 0) {
        why = WhyNot(errno);
        return false;
    }
    if (::fstat(fd, &info) != 0) {
        // The reason is taken before close, which may set errno itself.
        why = WhyNot(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = KindOf(info.st_mode);
        ::close(fd);
        return false;
    }
    // The size is a hint: a file that grows while it is read is read to its end.
    text.resize(static_cast<size_t>(info.st_size) + 1);
    size_t at = 0;
    bool ok = true;
    for (;;) {
        // A read into no space returns 0 and would pass for the end of the file, so a full buffer
        // grows first. The extra byte in the first size spares most files this: 10 bytes go into a
        // buffer of 11, and the next read finds the end.
        if (at == text.size()) text.resize(text.size() * 2);
        const ssize_t got = ::read(fd, text.data() + at, text.size() - at);
        // A signal broke off the read before it gave any bytes; nothing is lost by asking again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = WhyNot(errno);
            ok = false;
        }
        if (got <= 0) break;
        at += static_cast<size_t>(got);
    }
    text.resize(ok ? at : 0);
    ::close(fd);
    return ok;
}

// On failure `out` is left null, not half built. On success `error` is not touched.
template <typename JsonType>
bool ContentFile::ParseJson(std::string_view text, JsonType& out, ContentReadError& error) {
    out = JsonType();
    TrackingSax<JsonType> sax(out, text, error);
    if (JsonType::sax_parse(text.begin(), text.end(), &sax)) return true;
    out = JsonType();
    if (error.message.empty()) error.message = "not valid JSON";
    return false;
}

// The template's body is in this source file, so other files can link only against the types
// instantiated here.
template bool ContentFile::ParseJson(std::string_view, nlohmann::json&, ContentReadError&);
template bool ContentFile::ParseJson(std::string_view, nlohmann::ordered_json&, ContentReadError&);
