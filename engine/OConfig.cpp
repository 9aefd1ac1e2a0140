/*
 * Reads nested "name = value" text into a flat table and writes the table back as text. A value
 * inside blocks gets a dotted key, so x inside main inside ui is stored as "ui.main.x". Loading
 * passes one position by reference through the small readers, each of which leaves it where the
 * next one starts. Values stay in their raw written form, quotes and brackets included; the
 * getters convert on each call and the setters store that same form. m_not_found is shared state:
 * a load sets it on a syntax error, each lookup sets or clears it, and ToText clears it.
 */
#include "engine/OConfig.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// The blanks C number parsing skips, without asking the locale. OConfig::IsSpace is a different
// set: it takes '\0' but not '\v' or '\f'.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The -1 for other characters includes the terminating zero, and that is what ends the loop in
// ParseHex.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits after "0x" read as an unsigned 32-bit pattern (colours use the top bits);
// longer values stop at 0xFFFFFFFF. False when no digit follows.
bool ParseHex(const char* text, int* value)
{
    // The text must start with "0x", which GetInt checks before calling.
    const char* p = text + 2;
    if (HexDigit(*p) < 0)
        return false;
    unsigned long long v = 0;
    for (; HexDigit(*p) >= 0; ++p) {
        v = v * 16 + static_cast<unsigned>(HexDigit(*p));
        // Clamping after each digit keeps v * 16 from overflowing however long the text is.
        // 0x1FFFFFFFF stops at 0xFFFFFFFF, which the caller receives as -1.
        if (v > 0xFFFFFFFFull)
            v = 0xFFFFFFFFull;
    }
    *value = static_cast<int>(static_cast<unsigned int>(v));
    return true;
}

locale_t CLocale()
{
    // Made once on first use and kept for the life of the program. It is null if newlocale fails,
    // which ConfigParseDouble allows for.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The pieces of an array value: its text without the brackets, split at runs of the separator.
std::vector<std::string> SplitArray(const std::string& raw, char separator)
{
    std::vector<std::string> pieces;
    if (raw.size() < 2)
        return pieces;
    // The first and last characters are dropped without a look at what they are. With a space as
    // separator "[1  2 3]" gives "1", "2", "3"; with a comma "[1, 2]" gives "1" and " 2", whose
    // blank the number parsers skip.
    const std::string body = raw.substr(1, raw.size() - 2);
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && body[i] == separator)
            ++i;
        if (i >= body.size())
            break;
        size_t start = i;
        while (i < body.size() && body[i] != separator)
            ++i;
        pieces.push_back(body.substr(start, i - start));
    }
    return pieces;
}

// An array value read piece by piece; none for a missing key, else new[] (empty when no numbers).
template <typename T, typename Parse>
T* ParseArray(const std::string* raw, int* count, char separator, Parse parse)
{
    if (count)
        *count = 0;
    if (!raw)
        return nullptr;
    const std::vector<std::string> pieces = SplitArray(*raw, separator);
    // The caller owns the array and frees it with delete[]. For "[]" this is still a non-null
    // pointer with a count of 0, which tells an empty array from a missing key.
    T* values = new T[pieces.size()];
    for (size_t i = 0; i < pieces.size(); ++i)
        values[i] = parse(pieces[i].c_str());
    if (count)
        *count = static_cast<int>(pieces.size());
    return values;
}

// "[a b c]" with the given separator; "[]" for no values.
template <typename T, typename Format>
std::string JoinArray(const T* values, int count, char separator, Format format)
{
    std::string raw = "[";
    // Null values count as no values, whatever count says.
    for (int i = 0; values && i < count; ++i) {
        if (i > 0)
            raw += separator;
        raw += format(values[i]);
    }
    raw += ']';
    return raw;
}

}  // namespace

// Reads like atoi but with a defined result when out of range: 2147483648 gives INT_MAX and
// -2147483649 gives INT_MIN. Reading stops at the first character that is not a digit, so "12px"
// is 12 and "abc" is 0.
int ConfigParseDecimal(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (IsCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Accumulate on the negative side, which holds INT_MIN.
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 - (*p - '0');
        if (v < INT_MIN)
            v = static_cast<long long>(INT_MIN) - 1;  // stays out of range, never overflows
    }
    if (negative)
        return v < INT_MIN ? INT_MIN : static_cast<int>(v);
    if (v < -static_cast<long long>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(-v);
}

// Parsing in the "C" locale keeps '.' as the decimal point even if the process runs under a locale
// that uses a comma.
double ConfigParseDouble(const char* text)
{
    if (!text)
        return 0.0;
    locale_t loc = CLocale();
    if (loc)
        return strtod_l(text, nullptr, loc);
    return std::strtod(text, nullptr);
}

std::string ConfigFormatDouble(double value)
{
    // Large enough for every finite double: the longest has a sign, 309 digits, the point and 6
    // decimals, 317 characters. to_chars ignores the locale, which matches the reader.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (res.ec != std::errc())
        return "0.000000";
    return std::string(buf, res.ptr);
}

// ---------------------------------------------------------------- parser

int OConfig::LoadFromText(const char* text)
{
    return LoadFromString(text ? std::string(text) : std::string());
}

// Drops everything held before, including values put in by the setters. The result is 0, or 1 on a
// syntax error; values read before the error stay available.
int OConfig::LoadFromString(const std::string& text)
{
    m_values.clear();
    m_sections.clear();
    m_keys.clear();
    m_source = text;
    return ParseDocument();
}

bool OConfig::IsSpace(char c)
{
    return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Never moves past the last character of the text, except through a comment that has no LF.
void OConfig::SkipSpaceAndComments(size_t& pos) const
{
    const size_t len = m_source.size();
    // The last character is never skipped here. When it is a blank, ReadName stops on it with an
    // empty name, and that is how ParseDocument ends normally.
    while (pos + 1 < len) {
        const char c = m_source[pos];
        if (IsSpace(c)) {
            ++pos;
        } else if (c == '/' && m_source[pos + 1] == '/') {
            // Stops on the LF, which the next round skips as a blank.
            const size_t lf = m_source.find('\n', pos);
            pos = lf == std::string::npos ? len : lf;
        } else {
            break;
        }
    }
}

std::string OConfig::ReadName(size_t& pos) const
{
    SkipSpaceAndComments(pos);
    std::string name;
    while (pos < m_source.size()) {
        const char c = m_source[pos];
        if (IsSpace(c) || c == '=')
            break;
        name += c;
        ++pos;
        // A closing brace is a name of its own, so "}b=1" yields "}" and then "b". After other
        // characters a brace is simply part of the name.
        if (name == "}")
            break;
    }
    return name;
}

// Decides what follows the name and leaves pos to suit: on the first character of a plain value,
// just after the brace of a block, or on the first '[' of a row list.
OConfig::Assignment OConfig::ReadAssignment(size_t& pos) const
{
    const size_t len = m_source.size();
    SkipSpaceAndComments(pos);
    if (pos >= len || m_source[pos] != '=')
        return Assignment::Error;
    ++pos;
    if (pos >= len)
        return Assignment::Error;
    SkipSpaceAndComments(pos);
    if (pos >= len || m_source[pos] != '{')
        return Assignment::Value;
    ++pos;
    if (pos >= len)
        return Assignment::Error;
    // Looks ahead with a copy, since only a '[' as the first thing after the brace makes it a row
    // list.
    size_t look = pos;
    SkipSpaceAndComments(look);
    if (look < len && m_source[look] == '[') {
        pos = look;
        return Assignment::RowList;
    }
    return Assignment::Block;
}

std::string OConfig::ReadValue(size_t& pos) const
{
    const size_t len = m_source.size();
    SkipSpaceAndComments(pos);
    if (pos >= len)
        return std::string();
    const size_t start = pos;
    const char first = m_source[pos];
    if (first == '"') {
        ++pos;
        while (pos < len) {
            const char c = m_source[pos];
            if (c == '\\') {
                // Steps over the escaped character too, so that \" does not end the string. This
                // may carry pos beyond the text, which is why it is set back to len below.
                pos += 2;
                continue;
            }
            ++pos;
            if (c == '"')
                return m_source.substr(start, pos - start);
        }
        pos = len;
        // An unterminated string runs to the end of the text and gets its closing quote here,
        // because DecodeString strips one character at each end.
        return m_source.substr(start) + '"';
    }
    if (first == '[') {
        // The first ']' ends the array, so arrays do not nest.
        const size_t close = m_source.find(']', pos);
        if (close == std::string::npos) {
            pos = len;
            return m_source.substr(start) + ']';
        }
        pos = close + 1;
        return m_source.substr(start, pos - start);
    }
    // A plain value also ends at '}', which lets "{a=1 b=2}" close its block. "//" is no comment
    // here: "1//x" is one value.
    while (pos < len && !IsSpace(m_source[pos]) && m_source[pos] != '}')
        ++pos;
    return m_source.substr(start, pos - start);
}

// Keeps the bracketed rows and drops what stands between them: "[1 2], [3] }" becomes "{[1
// 2][3]}". Within a row everything is copied, even '}' or "//". If the closing brace is missing,
// the list ends with the text.
std::string OConfig::ReadRowList(size_t& pos) const
{
    const size_t len = m_source.size();
    std::string out = "{";
    bool inside = false;
    while (pos < len) {
        const char c = m_source[pos];
        if (inside) {
            out += c;
            ++pos;
            if (c == ']')
                inside = false;
        } else if (c == '[') {
            out += c;
            ++pos;
            inside = true;
        } else if (c == '}') {
            ++pos;
            break;
        } else if (c == '/' && pos + 1 < len && m_source[pos + 1] == '/') {
            const size_t lf = m_source.find('\n', pos);
            pos = lf == std::string::npos ? len : lf;
        } else {
            ++pos;
        }
    }
    out += '}';
    return out;
}

void OConfig::Store(const std::string& key, const std::string& value)
{
    // A repeated key is listed again here, while m_values keeps only its last value.
    m_keys.push_back(key);
    m_values[key] = value;
}

// blocks and prefix move together: prefix is the names in blocks, each followed by a dot. Blocks
// still open when the text runs out are accepted.
int OConfig::ParseDocument()
{
    const size_t len = m_source.size();
    std::vector<std::string> blocks;
    std::string prefix;
    size_t pos = 0;
    bool error = false;
    while (!error) {
        if (pos >= len)
            break;
        const std::string name = ReadName(pos);
        if (name.empty())
            break;
        // A name touching the end of the text is an error, and so is a closing brace there. ToText
        // puts an LF after each brace, so its output passes.
        if (pos >= len) {
            error = true;
            break;
        }
        if (name == "}") {
            if (blocks.empty()) {
                error = true;
                break;
            }
            // Takes off the innermost name and its dot: closing main turns "ui.main." (8
            // characters) into "ui." (8 - 4 - 1 = 3).
            prefix.resize(prefix.size() - blocks.back().size() - 1);
            blocks.pop_back();
            continue;
        }
        const Assignment kind = ReadAssignment(pos);
        if (kind == Assignment::Error) {
            error = true;
            break;
        }
        if (kind == Assignment::Block) {
            blocks.push_back(name);
            m_sections.push_back(prefix + name);
            prefix += name;
            prefix += '.';
            continue;
        }
        if (kind == Assignment::Value) {
            const std::string value = ReadValue(pos);
            // An empty value is an error only at the end of the text; in "a= }" followed by more
            // text, a is stored as empty.
            if (value.empty() && pos >= len) {
                error = true;
                break;
            }
            Store(prefix + name, value);
            continue;
        }
        Store(prefix + name, ReadRowList(pos));
    }
    m_not_found = error;
    return error ? 1 : 0;
}

// ---------------------------------------------------------------- typed access

const std::string* OConfig::Find(const char* key)
{
    // Cleared on each lookup, so the flag speaks for the latest one only. A null key counts as not
    // found.
    m_not_found = false;
    auto it = key ? m_values.find(key) : m_values.end();
    if (it == m_values.end()) {
        m_not_found = true;
        return nullptr;
    }
    return &it->second;
}

int OConfig::GetInt(const char* key, int default_value)
{
    const std::string* raw = Find(key);
    if (!raw)
        return default_value;
    // Only a lower-case "0x" at the very start selects hexadecimal, so 0xFF000000 gives -16777216.
    // "0x" without digits gives the default, but other text that is no number gives 0, not the
    // default.
    if (raw->size() >= 2 && (*raw)[0] == '0' && (*raw)[1] == 'x') {
        int value = default_value;
        ParseHex(raw->c_str(), &value);
        return value;
    }
    return ConfigParseDecimal(raw->c_str());
}

double OConfig::GetFloat(const char* key, double default_value)
{
    const std::string* raw = Find(key);
    if (!raw)
        return default_value;
    return ConfigParseDouble(raw->c_str());
}

int* OConfig::GetIntArray(const char* key, int* count, char separator)
{
    // Elements are read as decimal only; the "0x" form of GetInt does not apply here.
    return ParseArray<int>(Find(key), count, separator, ConfigParseDecimal);
}

double* OConfig::GetFloatArray(const char* key, int* count, char separator)
{
    return ParseArray<double>(Find(key), count, separator, ConfigParseDouble);
}

// Expects the quoted raw form and removes its first and last characters unchecked; anything
// shorter than two characters gives an empty string.
std::string OConfig::DecodeString(const std::string& raw)
{
    if (raw.size() < 2)
        return std::string();
    const size_t end = raw.size() - 1;
    std::string out;
    out.reserve(end);
    for (size_t i = 1; i < end; ++i) {
        const char c = raw[i];
        // A backslash with nothing after it before the closing quote is kept as it is.
        if (c != '\\' || i + 1 >= end) {
            out += c;
            continue;
        }
        const char e = raw[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default:
            // Unknown escapes stay as written.
            out += '\\';
            out += e;
            break;
        }
    }
    return out;
}

std::string OConfig::GetString(const char* key, const std::string& default_value)
{
    const std::string* raw = Find(key);
    return raw ? DecodeString(*raw) : default_value;
}

char* OConfig::GetStringCopy(const char* key, const char* default_value)
{
    const std::string* raw = Find(key);
    std::string text = raw ? DecodeString(*raw) : std::string(default_value ? default_value : "");
    // Cuts the text at its first zero character, which a \0 escape can produce, so the copy is
    // exactly as long as a C string reader will see it.
    text.resize(std::strlen(text.c_str()));
    // Owned by the caller, to be freed with delete[]. It is never null: a missing key with a null
    // default gives "".
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Like the other setters this ignores a null key and changes only m_values; m_keys and m_sections
// go on describing the loaded text.
void OConfig::SetInt(const char* key, int value)
{
    if (key)
        m_values[key] = std::to_string(value);
}

void OConfig::SetFloat(const char* key, double value)
{
    if (key)
        m_values[key] = ConfigFormatDouble(value);
}

void OConfig::SetIntArray(const char* key, const int* values, int count, char separator)
{
    if (key)
        m_values[key] = JoinArray(values, count, separator, [](int v) { return std::to_string(v); });
}

void OConfig::SetFloatArray(const char* key, const double* values, int count, char separator)
{
    if (key)
        m_values[key] = JoinArray(values, count, separator, ConfigFormatDouble);
}

// The inverse of DecodeString: the five characters escaped here are the five escapes it
// understands, so any text survives the round trip.
void OConfig::SetString(const char* key, const std::string& text)
{
    if (!key)
        return;
    std::string raw = "\"";
    raw.reserve(text.size() + 2);
    for (char c : text) {
        switch (c) {
        case '"': raw += "\\\""; break;
        case '\t': raw += "\\t"; break;
        case '\n': raw += "\\n"; break;
        case '\0': raw += "\\0"; break;
        case '\\': raw += "\\\\"; break;
        default: raw += c; break;
        }
    }
    raw += '"';
    m_values[key] = raw;
}

// ---------------------------------------------------------------- writer

std::string OConfig::ToText()
{
    m_not_found = false;
    std::string out;
    std::vector<std::string> open;
    // Closes the innermost blocks until keep are left, each brace indented like the line that
    // opened its block.
    auto close_to = [&](size_t keep) {
        while (open.size() > keep) {
            out.append(open.size() - 1, '\t');
            out += "}\n";
            open.pop_back();
        }
    };
    // Neighbouring keys share their open blocks. If keys of one block were not adjacent, the block
    // would be written again, which the parser accepts. Comments of the loaded text are not kept.
    for (const auto& [key, raw] : m_values) {
        std::vector<std::string> path;
        size_t start = 0;
        size_t dot;
        while ((dot = key.find('.', start)) != std::string::npos) {
            path.push_back(key.substr(start, dot - start));
            start = dot + 1;
        }
        const std::string name = key.substr(start);
        // k counts the leading blocks the key shares with those open: going from ui.main.x to
        // ui.side.y it is 1, so main is closed, ui stays and side is opened.
        size_t k = 0;
        while (k < open.size() && k < path.size() && open[k] == path[k])
            ++k;
        close_to(k);
        for (size_t i = k; i < path.size(); ++i) {
            out.append(i, '\t');
            out += path[i];
            out += " = {\n";
            open.push_back(path[i]);
        }
        out.append(path.size(), '\t');
        out += name;
        out += '=';
        // Values are stored in raw form, so they go out without any conversion.
        out += raw;
        out += '\n';
    }
    close_to(0);
    return out;
}
