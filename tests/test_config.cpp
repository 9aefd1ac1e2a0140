/*
 * Checks OConfig by comparing its parser, writer and typed accessors against exact strings and
 * maps. Parsed text lands in m_values under dotted names such as G.O.S, as raw text that keeps its
 * quotes and brackets. Getters decode that raw form when called, setters encode into it, and
 * ToText lays it out as nested blocks that parse back to the same map. The parser, the getters and
 * ToText all write the one flag m_not_found, so a check on it has to follow directly the call it
 * is about. The locale test changes state of the whole process and undoes it on every way out.
 */
#include "engine/OConfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <clocale>
#include <memory>

namespace {

using Map = std::map<std::string, std::string>;

// One row of the grammar table. A result of 1 does not mean an empty outcome: values lists what
// must be kept even then, as in "a = 1 b", which returns 1 but still stores a.
struct GrammarCase {
    const char* name;
    std::string text;
    int result;
    Map values;
};

// Takes the length because a string made from a bare literal would end at its first NUL. In the
// NUL case below, \0001 is an octal NUL followed by the digit 1, and the length 11 takes in ten
// written characters plus the literal's own closing NUL.
std::string Bytes(const char* s, size_t n)
{
    return std::string(s, n);
}

}  // namespace

TEST(ConfigParser, GrammarTable)
{
    // The rows show which endings are tolerated. A missing closing quote, bracket or brace is
    // supplied and gives 0, while text that stops where an assignment or a value is still expected
    // gives 1. Braces that hold bracketed rows are stored as one value, with whatever lies between
    // the rows dropped; other braces open a block that only adds a prefix to the names inside it.
    const GrammarCase cases[] = {
        {"bare value without newline", "a = 1", 0, {{"a", "1"}}},
        {"quoted and bracketed keep their delimiters",
         "a=1\nb=\"x y\"\nc=[1 2 3]",
         0,
         {{"a", "1"}, {"b", "\"x y\""}, {"c", "[1 2 3]"}}},
        {"nested blocks", "G = { O = { S = 1 } }\n", 0, {{"G.O.S", "1"}}},
        {"text ending right after a closing name", "G = { O = { S = 1 } }", 1, {{"G.O.S", "1"}}},
        {"extra closing brace", "G = { S = 1 } }\n", 1, {{"G.S", "1"}}},
        {"escaped quote does not end", "a = \"a\\\"b\"\nz = 2", 0, {{"a", "\"a\\\"b\""}, {"z", "2"}}},
        {"backslash pair is literal", "a = \"a\\\\\" b = 2\n", 0, {{"a", "\"a\\\\\""}, {"b", "2"}}},
        {"comment line before item", "// note\nx = 5\n", 0, {{"x", "5"}}},
        {"comment at end without newline", "x = 5 // note", 0, {{"x", "5"}}},
        {"row list with comment between rows", "T = { [1 2] // c\n[3] }\n", 0, {{"T", "{[1 2][3]}"}}},
        {"row list as last characters", "T = { [1 2] }", 0, {{"T", "{[1 2]}"}}},
        {"row list cut off by the end of the text", "T = { [1 2] [3 4]", 0, {{"T", "{[1 2][3 4]}"}}},
        {"row list drops text between rows", "Table = { [1 2] junk [3 4] }\n", 0, {{"Table", "{[1 2][3 4]}"}}},
        {"empty braces are an empty block", "T = {}\n", 0, {}},
        {"item starting with = ends the parse", "=5 x=1", 0, {}},
        {"empty bare value closes the block", "G = { x = }\n", 0, {{"G.x", ""}}},
        {"dotted name at top level", "a.b = 1\n", 0, {{"a.b", "1"}}},
        {"later item replaces earlier", "a = 1\na = 2\n", 0, {{"a", "2"}}},
        {"open block closed silently", "a = { b = 1\n", 0, {{"a.b", "1"}}},
        {"missing quote supplied", "a = \"abc", 0, {{"a", "\"abc\""}}},
        {"missing bracket supplied", "a = [1 2", 0, {{"a", "[1 2]"}}},
        {"quoted value spans lines", "a = \"x\ny\"\n", 0, {{"a", "\"x\ny\""}}},
        {"CR LF line ends", "a = 1\r\nb = 2\r\n", 0, {{"a", "1"}, {"b", "2"}}},
        {"NUL counts as white space", Bytes("a\0=\0001\0b=2\n", 11), 0, {{"a", "1"}, {"b", "2"}}},
        {"name without assignment", "a 1\n", 1, {}},
        {"text ends after =", "a =", 1, {}},
        {"text ends after opening brace", "a = {", 1, {}},
        {"comment eats the value", "b = 1\na = //c", 1, {{"b", "1"}}},
        {"text ends after a name", "a = 1 b", 1, {{"a", "1"}}},
        {"closing brace at top level", "}}\n", 1, {}},
        {"empty text", "", 0, {}},
    };
    for (const GrammarCase& c : cases) {
        OConfig cfg;
        EXPECT_EQ(cfg.LoadFromString(c.text), c.result) << c.name;
        // A load sets the lookup flag too, so after parsing it mirrors the return value.
        EXPECT_EQ(cfg.m_not_found, c.result != 0) << c.name;
        EXPECT_EQ(cfg.m_values, c.values) << c.name;
    }
}

TEST(ConfigParser, RecordsSectionsAndKeysInReadingOrder)
{
    OConfig cfg;
    ASSERT_EQ(cfg.LoadFromText("G = { O = { a = 1 a = 2 } P = { b = 3 } }\nc = 4\n"), 0);
    EXPECT_EQ(cfg.m_sections, (std::vector<std::string>{"G", "G.O", "G.P"}));
    // A repeated name is recorded each time it is read, so G.O.a stands here twice, although
    // m_values can hold only its last value.
    EXPECT_EQ(cfg.m_keys, (std::vector<std::string>{"G.O.a", "G.O.a", "G.P.b", "c"}));
}

TEST(ConfigParser, LoadFromTextStopsAtNulAndReloadClears)
{
    OConfig cfg;
    cfg.LoadFromString("old = 1\n");
    const char text[] = "a = 1\0b = 2";
    // The array continues after the NUL, but a plain char pointer carries no length, so b is not
    // seen. The item from the first load must be gone as well, since a load replaces rather than
    // merges.
    cfg.LoadFromText(text);
    EXPECT_EQ(cfg.m_values, (Map{{"a", "1"}}));
    EXPECT_EQ(cfg.m_keys, (std::vector<std::string>{"a"}));
}

TEST(ConfigWriter, LayoutOfNestedBlocks)
{
    OConfig cfg;
    cfg.SetInt("Game.Options.Sound", 1);
    // Stored directly because SetString would wrap the row list in quotes and turn it into a
    // string value.
    cfg.m_values["Game.Scores.Table"] = "{[1 2][3 4]}";
    cfg.SetString("my_treashure", "x");
    EXPECT_EQ(cfg.ToText(), "Game = {\n"
                            "\tOptions = {\n"
                            "\t\tSound=1\n"
                            "\t}\n"
                            "\tScores = {\n"
                            "\t\tTable={[1 2][3 4]}\n"
                            "\t}\n"
                            "}\n"
                            "my_treashure=\"x\"\n");

    OConfig two;
    two.SetInt("a.b.c", 1);
    two.SetInt("a.d", 2);
    // The map sorts a.b.c before a.d, so block b has to be closed before d is written at the depth
    // of a.
    EXPECT_EQ(two.ToText(), "a = {\n\tb = {\n\t\tc=1\n\t}\n\td=2\n}\n");
}

TEST(ConfigWriter, ToTextClearsNotFoundAndParsesBack)
{
    OConfig cfg;
    cfg.GetInt("missing", 0);
    ASSERT_TRUE(cfg.m_not_found);
    cfg.SetInt("z", 3);
    // A null array is accepted with a count of 0 and is stored as [].
    cfg.SetIntArray("A.list", nullptr, 0);
    cfg.m_values["A.rows"] = "{[1 2][3]}";
    cfg.SetFloat("A.B.f", -2.25);
    const std::string text = cfg.ToText();
    EXPECT_FALSE(cfg.m_not_found);
    OConfig back;
    EXPECT_EQ(back.LoadFromString(text), 0);
    // Compares raw text, not decoded numbers, so the writer and parser must keep each value
    // character for character.
    EXPECT_EQ(back.m_values, cfg.m_values);
}

TEST(ConfigWriter, StringRoundTripThroughText)
{
    const std::string values[] = {
        "",
        "plain",
        "quote \" inside",
        "line\nbreak",
        "cr\rlf\r\n",
        "tab\there",
        "back\\slash\\",
        "\\\"",
        std::string("nul\0inside\0", 11),
        "} { [ ] = // not a comment",
        "\"\\n\\t\\0 literal escapes\"",
    };
    OConfig cfg;
    int i = 0;
    for (const std::string& v : values)
        cfg.SetString(("Block.Inner.s" + std::to_string(i++)).c_str(), v);
    // The string with embedded NULs once more, this time outside any block.
    cfg.SetString("top", values[8]);
    const std::string text = cfg.ToText();

    OConfig back;
    ASSERT_EQ(back.LoadFromString(text), 0);
    EXPECT_EQ(back.m_values, cfg.m_values);
    i = 0;
    for (const std::string& v : values)
        EXPECT_EQ(back.GetString(("Block.Inner.s" + std::to_string(i++)).c_str(), "default"), v) << i;
    EXPECT_EQ(back.GetString("top", ""), values[8]);
}

TEST(ConfigTyped, GetIntForms)
{
    struct Case {
        const char* raw;
        int expected;
    };
    // Only a lower-case 0x selects hexadecimal; 0X1F is read as decimal, stops at the X and gives
    // 0. A leading zero does not mean octal. Hexadecimal without a valid digit falls back to the
    // default 99, but decimal text without digits gives 0. Too large values saturate: 0x123456789
    // becomes all ones, which is -1 as an int, where cutting it to 32 bits would give 0x23456789.
    const Case cases[] = {
        {"0x1F", 31},
        {"010", 10},
        {"-7", -7},
        {"\"12\"", 0},
        {"0xZZ", 99},
        {"0x", 99},
        {"12abc", 12},
        {"+5", 5},
        {"", 0},
        {"[1 2]", 0},
        {"0xFFFFFF", 0xFFFFFF},
        {"0xFFFFFFFF", -1},
        {"0x123456789", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
        {"0X1F", 0},
    };
    for (const Case& c : cases) {
        OConfig cfg;
        cfg.m_values["k"] = c.raw;
        EXPECT_EQ(cfg.GetInt("k", 99), c.expected) << c.raw;
        // The flag reports only whether the key exists, so it stays false even for 0xZZ, where the
        // default is returned.
        EXPECT_FALSE(cfg.m_not_found) << c.raw;
    }
}

TEST(ConfigTyped, MissingKeySetsNotFoundUntilNextHit)
{
    OConfig cfg;
    cfg.LoadFromString("a = 3\ns = \"t\"\n");
    EXPECT_EQ(cfg.GetInt("b", 42), 42);
    EXPECT_TRUE(cfg.m_not_found);
    EXPECT_EQ(cfg.GetInt("a", 42), 3);
    EXPECT_FALSE(cfg.m_not_found);
    EXPECT_DOUBLE_EQ(cfg.GetFloat("b", 1.5), 1.5);
    EXPECT_TRUE(cfg.m_not_found);
    EXPECT_EQ(cfg.GetString("b", "def"), "def");
    EXPECT_TRUE(cfg.m_not_found);
    // Starts at a value that no lookup would give, to prove that a miss writes the count as well
    // as returning null.
    int count = 7;
    EXPECT_EQ(cfg.GetIntArray("b", &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(cfg.m_not_found);
    count = 7;
    EXPECT_EQ(cfg.GetFloatArray("b", &count), nullptr);
    EXPECT_EQ(count, 0);
    // The copy is an array the caller must free with delete[]. A null default yields an empty
    // string, not a null pointer.
    std::unique_ptr<char[]> copy(cfg.GetStringCopy("b", nullptr));
    EXPECT_STREQ(copy.get(), "");
    EXPECT_TRUE(cfg.m_not_found);
    copy.reset(cfg.GetStringCopy("s", "x"));
    EXPECT_STREQ(copy.get(), "t");
    EXPECT_FALSE(cfg.m_not_found);
}

TEST(ConfigTyped, Arrays)
{
    OConfig cfg;
    cfg.LoadFromString(
        "a = [ 1  2 3 ]\ne = []\nf = [0.5 1e3  -2]\nc = [4,,5,]\nw = [x 5]\nbig = [99999999999]\n");
    int count = -1;
    std::unique_ptr<int[]> a(cfg.GetIntArray("a", &count, ' '));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[2], 3);

    count = -1;
    std::unique_ptr<int[]> e(cfg.GetIntArray("e", &count, ' '));
    // An array that is present but empty gives a non-null pointer with count 0, which is how
    // callers tell it from a missing key.
    EXPECT_NE(e, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(cfg.m_not_found);

    std::unique_ptr<double[]> f(cfg.GetFloatArray("f", &count, ' '));
    ASSERT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(f[0], 0.5);
    EXPECT_DOUBLE_EQ(f[1], 1000.0);
    EXPECT_DOUBLE_EQ(f[2], -2.0);

    std::unique_ptr<int[]> c(cfg.GetIntArray("c", &count, ','));
    // Empty items are skipped, so the doubled and the trailing comma add nothing.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(c[0], 4);
    EXPECT_EQ(c[1], 5);

    std::unique_ptr<int[]> w(cfg.GetIntArray("w", &count, ' '));
    ASSERT_EQ(count, 2);
    // An item that is not a number keeps its place as 0, so later items do not shift.
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 5);

    std::unique_ptr<int[]> big(cfg.GetIntArray("big", &count, ' '));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(big[0], INT_MAX);
}

TEST(ConfigTyped, SettersWriteExactForms)
{
    OConfig cfg;
    cfg.SetFloat("f", 0.1);
    EXPECT_EQ(cfg.m_values["f"], "0.100000");
    EXPECT_DOUBLE_EQ(cfg.GetFloat("f", 0), 0.1);
    cfg.SetFloat("h", 0.5);
    EXPECT_EQ(cfg.m_values["h"], "0.500000");
    cfg.SetFloat("n", -1234567.0000004);
    // Six decimals are always written, so the 4 in the seventh place is lost.
    EXPECT_EQ(cfg.m_values["n"], "-1234567.000000");
    cfg.SetInt("i", -42);
    EXPECT_EQ(cfg.m_values["i"], "-42");
    const int ints[] = {1, -2, 30};
    cfg.SetIntArray("ia", ints, 3, ' ');
    EXPECT_EQ(cfg.m_values["ia"], "[1 -2 30]");
    cfg.SetIntArray("none", ints, 0, ' ');
    EXPECT_EQ(cfg.m_values["none"], "[]");
    const double ds[] = {0.25, 2};
    cfg.SetFloatArray("da", ds, 2, ' ');
    EXPECT_EQ(cfg.m_values["da"], "[0.250000 2.000000]");
    cfg.SetString("s", std::string("a\"b\t\n\r\\\0", 8));
    // The quote, tab, newline, backslash and NUL are escaped, but the carriage return is stored as
    // it is.
    EXPECT_EQ(cfg.m_values["s"], "\"a\\\"b\\t\\n\r\\\\\\0\"");
    // Setters leave the lookup flag and the parse records alone.
    cfg.GetInt("missing", 0);
    cfg.SetInt("j", 1);
    EXPECT_TRUE(cfg.m_not_found);
    EXPECT_TRUE(cfg.m_keys.empty());
}

TEST(ConfigTyped, StringDecoding)
{
    OConfig cfg;
    cfg.m_values["a"] = "\"x\\qy\\\"\"";
    // An unknown escape keeps both its backslash and its letter.
    EXPECT_EQ(cfg.GetString("a", ""), "x\\qy\"");
    cfg.m_values["short"] = "\"";
    // A lone quote decodes to an empty string; the default is for missing keys only.
    EXPECT_EQ(cfg.GetString("short", "def"), "");
    cfg.m_values["trail"] = "\"ab\\\"";
    // The outer quotes come off before escapes are decoded, so the last backslash has nothing left
    // to escape and stays.
    EXPECT_EQ(cfg.GetString("trail", ""), "ab\\");
    cfg.m_values["nul"] = "\"ab\\0cd\"";
    EXPECT_EQ(cfg.GetString("nul", ""), std::string("ab\0cd", 5));
    std::unique_ptr<char[]> copy(cfg.GetStringCopy("nul", "def"));
    // The full value is five characters long, but read as a C string the copy ends at the embedded
    // NUL.
    EXPECT_STREQ(copy.get(), "ab");
}

namespace {

// A locale with a decimal comma: an installed one, or one compiled into a private folder.
bool SetDecimalCommaLocale(std::string& private_folder)
{
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        return true;
    // Must be a writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/qv_locale_XXXXXX";
    if (!mkdtemp(folder))
        return false;
    const std::string cmd = std::string("localedef -i de_DE -f UTF-8 ") + folder +
                            "/de_DE.UTF-8 >/dev/null 2>&1";
    // Only a failure to start the command counts here. If localedef itself fails, the setlocale
    // call at the end finds no locale and returns null.
    if (std::system(cmd.c_str()) == -1)
        return false;
    private_folder = folder;
    // Has to be set before the next setlocale call, which searches this folder for the compiled
    // locale.
    setenv("LOCPATH", folder, 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

}  // namespace

// Numbers must not follow the process locale: a decimal comma would corrupt saved files.
TEST(ConfigTyped, NumbersIgnoreProcessLocale)
{
    std::string private_folder;
    const bool have_locale = SetDecimalCommaLocale(private_folder);
    // Declared before the skip and the assertions, since both return early and would otherwise
    // leave the decimal comma in force for later tests. The folder name is empty when an installed
    // locale was used, and LOCPATH is then left alone.
    struct Cleanup {
        std::string& folder;
        ~Cleanup()
        {
            std::setlocale(LC_NUMERIC, "C");
            if (!folder.empty()) {
                unsetenv("LOCPATH");
                std::filesystem::remove_all(folder);
            }
        }
    } cleanup{private_folder};
    if (!have_locale)
        GTEST_SKIP() << "no locale with a decimal comma available (package locales)";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 2.5);
    ASSERT_STREQ(probe, "2,500000");  // the locale really is in effect
    OConfig cfg;
    cfg.SetFloat("f", 2.5);
    const double ds[] = {0.25, -1.5};
    cfg.SetFloatArray("a", ds, 2, ' ');
    // Sends the values through the writer and the parser while the comma is in effect, so all
    // stages are tested under it, not just the setters.
    cfg.LoadFromString(cfg.ToText());
    const double back = cfg.GetFloat("f", 0);
    int count = 0;
    std::unique_ptr<double[]> arr(cfg.GetFloatArray("a", &count, ' '));
    const std::string raw = cfg.m_values["f"];
    const std::string raw_array = cfg.m_values["a"];
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(raw, "2.500000");
    EXPECT_EQ(raw_array, "[0.250000 -1.500000]");
    EXPECT_DOUBLE_EQ(back, 2.5);
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(arr[1], -1.5);
}

TEST(ConfigNumbers, HelpersMatchCFormsAndSaturate)
{
    EXPECT_EQ(ConfigParseDecimal("  \t-12x"), -12);
    // The sign must be followed directly by a digit.
    EXPECT_EQ(ConfigParseDecimal("- 1"), 0);
    // This is 2 to the power of 32, which would wrap to 0 in 32 bits; it saturates instead.
    EXPECT_EQ(ConfigParseDecimal("4294967296"), INT_MAX);
    EXPECT_DOUBLE_EQ(ConfigParseDouble(" 1.5e2abc"), 150.0);
    EXPECT_DOUBLE_EQ(ConfigParseDouble("abc"), 0.0);
    EXPECT_DOUBLE_EQ(ConfigParseDouble("1,5"), 1.0);
    // Same digits as "%f" in the C locale, rounding included.
    const double values[] = {0.0,       -0.0,           0.1,          2.5, -1.0 / 3.0, 1e20, 5e-7, 1.5e-6,
                             2.0000005, 123456.7890125, -2147483648.0};
    // Values such as 5e-7 and 2.0000005 look like exact halves at the sixth decimal but have no
    // exact binary form, so the formatter has to round from the stored value as snprintf does.
    // Negative zero must keep its sign, as -0.000000. The reference itself follows LC_NUMERIC, so
    // this comparison relies on the C locale being active.
    for (double v : values) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%f", v);
        EXPECT_EQ(ConfigFormatDouble(v), buf) << buf;
    }
}
