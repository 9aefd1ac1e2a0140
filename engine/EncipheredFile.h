#pragma once
// Enciphered data files: the text in DES-CBC (zero initial vector) under an 8-byte key, the last
// block carrying its data-byte count, then the CRC-32/BZIP2 of the plain text, 4 bytes little-endian.
// This is obfuscation plus an integrity check, not secrecy.

#include "engine/Crc32.h"
#include "platform/FileFault.h"

#include <cstdint>
#include <string>

// The polynomial the data files use (processed most significant bit first).
constexpr int kCrcPolynomial = 0x04C11DB7;

// Files above this size are refused on reading, texts above it on writing.
constexpr long kMaxEncipheredFileSize = 64L * 1024 * 1024;

// Enciphers n bytes: 8 * (n / 8 + 1) cipher bytes. Only the first 8 characters of key count
// (a shorter key is padded with zero bytes). Returns the cipher length, or -1 (nothing written)
// when out_capacity is too small or the arguments are invalid.
int DesEncipherCbc(const void* plain, int n, void* out, int out_capacity, const char* key);

// Deciphers the whole 8-byte blocks of n bytes and returns the text length they hold (0 for fewer
// than 8 bytes). -1 when out_capacity is below the rounded length, when the last block's count byte
// is above 7, or for invalid arguments.
int DesDecipherCbc(const void* cipher, int n, void* out, int out_capacity, const char* key);

// Reads and deciphers a whole file. False when it is missing, unreadable, too small or too large,
// malformed, or fails the check sum; text is changed only on success.
bool ReadEncipheredFile(const char* path, std::string& text, const char* key, int key_length);
// The same, saying why it failed: missing, unreadable (there but not readable: the file is not
// to be replaced) or damaged (read, but too large, malformed or failing the check sum).
bool ReadEncipheredFile(const char* path, std::string& text, const char* key, int key_length, FileFault* fault,
                        int* error_number);

// Writes the text enciphered: into a temporary file beside the target, synced, then renamed over it.
// A path that is a symbolic link is written through: the file it leads to is replaced, in its own
// folder, and the link stays. False on any failure, leaving the old file as it was; *error_number
// (when given) then holds the errno. mode: the new file's permissions before the umask (0600 for
// a file private to the user).
bool WriteEncipheredFile(const char* path, const std::string& text, const char* key, int key_length,
                         int mode = 0666, int* error_number = nullptr);

// Removes the temporary files that writes to path left behind when their program was killed
// (those of programs still running are kept). Returns how many were removed.
int RemoveStaleTemporaries(const char* path);
