#pragma once
// Structured configuration text: nested "name = value" blocks read into one flat map of dotted
// keys ("Game.Options.Sound") holding the raw text of each value, with typed access and a writer.
//
// Syntax: name = value | name = { items } | name = { [row] [row] ... } ; values are bare words,
// "quoted strings" with backslash escapes, or [bracketed lists]; "//" comments run to the line end.

#include <map>
#include <string>
#include <vector>

class OConfig {
public:
    OConfig() = default;
    ~OConfig() = default;

    // Replaces the content with the parsed text (a C string stops at its first NUL).
    // 0 when the whole text was read, 1 on a syntax error (the items read before it stay).
    int LoadFromText(const char* text);
    int LoadFromString(const std::string& text);

    // Getters set m_not_found to whether the key was missing.
    // Integers: decimal, or hexadecimal after "0x"; out-of-range decimals saturate at the int range.
    int GetInt(const char* key, int default_value);
    double GetFloat(const char* key, double default_value);
    // Arrays come back from new[] and belong to the caller; a missing key gives nullptr and count 0,
    // an existing one with no numbers an empty array.
    int* GetIntArray(const char* key, int* count, char separator = ' ');
    double* GetFloatArray(const char* key, int* count, char separator = ' ');
    // Quoted strings with their escapes decoded.
    std::string GetString(const char* key, const std::string& default_value);
    // new[] copy (NUL-terminated, up to the first NUL of the text); the default, or "" for none.
    char* GetStringCopy(const char* key, const char* default_value);

    // Setters create or replace a raw value.
    void SetInt(const char* key, int value);
    void SetFloat(const char* key, double value);
    void SetIntArray(const char* key, const int* values, int count, char separator = ' ');
    void SetFloatArray(const char* key, const double* values, int count, char separator = ' ');
    void SetString(const char* key, const std::string& text);

    // The whole map as nested text, keys in byte order.
    std::string ToText();

    bool m_not_found = false;
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_sections;
    std::vector<std::string> m_keys;
    std::string m_source;

private:
    enum class Assignment { Error, Value, Block, RowList };

    int ParseDocument();
    static bool IsSpace(char c);
    void SkipSpaceAndComments(size_t& pos) const;
    std::string ReadName(size_t& pos) const;
    Assignment ReadAssignment(size_t& pos) const;
    std::string ReadValue(size_t& pos) const;
    std::string ReadRowList(size_t& pos) const;
    void Store(const std::string& key, const std::string& value);
    const std::string* Find(const char* key);
    static std::string DecodeString(const std::string& raw);
};

// Locale-independent number text as the configuration text writes and reads it.
// Decimal integer prefix like atol (white space, sign, digits), saturated at the int range.
int ConfigParseDecimal(const char* text);
// Double prefix like strtod in the "C" locale; 0 for text that holds no number.
double ConfigParseDouble(const char* text);
// Fixed notation with six decimals, like "%f" in the "C" locale.
std::string ConfigFormatDouble(double value);
