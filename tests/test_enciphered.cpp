#include "engine/EncipheredFile.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const char* hex)
{
    Bytes out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

std::string KeyFromHex(const char* hex)
{
    const Bytes b = FromHex(hex);
    return std::string(b.begin(), b.end());
}

// One DES block through the CBC routine: with a zero vector the first cipher block is DES(P).
Bytes EncipherBlocks(const Bytes& plain, const std::string& key)
{
    Bytes out(plain.size() + 8);
    const int n = DesEncipherCbc(plain.data(), static_cast<int>(plain.size()), out.data(),
                                 static_cast<int>(out.size()), key.data());
    EXPECT_EQ(n, static_cast<int>(plain.size() / 8 * 8 + 8));
    out.resize(plain.size() / 8 * 8);  // drop the count block
    return out;
}

Bytes ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAllBytes(const fs::path& p, const Bytes& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

uint32_t BitwiseCrc(const Bytes& data, uint32_t poly)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ poly : crc << 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

const char kKey[] = "Ab3$Ef7*";

class EncipheredFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qv_enc_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path Path(const char* name) const { return m_dir / name; }
    size_t FileCount() const
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }
    fs::path m_dir;
};

}  // namespace

TEST(Des, PublishedVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        // Low bit of every key byte flipped: DES ignores the parity bits.
        {"123556789ABDDEF0", "0123456789ABCDEF", "85E813540F0AB405"},
        // CBC chaining: the published example with its vector folded into the first block
        // (4E6F772069732074 XOR 1234567890ABCDEF), so a zero vector gives the same cipher text.
        {"0123456789ABCDEF", "5C5B2158F9D8ED9B68652074696D6520666F7220616C6C20",
         "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncipherBlocks(FromHex(c.plain), KeyFromHex(c.key)), FromHex(c.cipher)) << c.plain;
}

TEST(Des, CipherLengthsAndCountByte)
{
    for (int n : {0, 1, 7, 8, 9, 15, 16, 17, 100}) {
        Bytes plain(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            plain[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37 + 1);
        Bytes cipher(static_cast<size_t>(n) + 8);
        const int len = DesEncipherCbc(plain.data(), n, cipher.data(), n + 8, kKey);
        ASSERT_EQ(len, 8 * (n / 8 + 1)) << n;
        Bytes back(static_cast<size_t>(len), 0xEE);
        ASSERT_EQ(DesDecipherCbc(cipher.data(), len, back.data(), len, kKey), n) << n;
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << n;
        EXPECT_EQ(back[static_cast<size_t>(len - 1)], n % 8) << n;
    }
}

// The extra block of a whole-block text is seven bytes from the program's own generator and a
// zero count, so the same text gives the same blocks except the last.
TEST(Des, SameTextGivesSameBlocksExceptTheLast)
{
    const Bytes plain(16, 'q');
    Bytes a(24), b(24);
    SeedRand(4321);
    ASSERT_EQ(DesEncipherCbc(plain.data(), 16, a.data(), 24, kKey), 24);
    ASSERT_EQ(DesEncipherCbc(plain.data(), 16, b.data(), 24, kKey), 24);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 16, b.begin()));
    EXPECT_FALSE(std::equal(a.begin() + 16, a.end(), b.begin() + 16));

    SeedRand(4321);
    for (const Bytes* cipher : {&a, &b}) {
        Bytes back(24);
        ASSERT_EQ(DesDecipherCbc(cipher->data(), 24, back.data(), 24, kKey), 16);
        for (int i = 16; i < 23; ++i)
            EXPECT_EQ(back[static_cast<size_t>(i)], Rand() & 0xFF) << i;
        EXPECT_EQ(back[23], 0);
    }
}

TEST(Des, ShortBuffersAndBadCountsAreFailures)
{
    const Bytes plain(9, 'x');
    Bytes out(15, 0xAA);
    EXPECT_EQ(DesEncipherCbc(plain.data(), 9, out.data(), 15, kKey), -1);
    EXPECT_EQ(out, Bytes(15, 0xAA));  // nothing written

    Bytes cipher(16);
    ASSERT_EQ(DesEncipherCbc(plain.data(), 9, cipher.data(), 16, kKey), 16);
    Bytes small(15, 0xAA);
    EXPECT_EQ(DesDecipherCbc(cipher.data(), 16, small.data(), 15, kKey), -1);
    EXPECT_EQ(small, Bytes(15, 0xAA));
    EXPECT_EQ(DesDecipherCbc(cipher.data(), 7, small.data(), 15, kKey), 0);
    // Trailing bytes beyond whole blocks are ignored.
    Bytes wide(16);
    cipher.push_back(0x55);
    EXPECT_EQ(DesDecipherCbc(cipher.data(), 17, wide.data(), 16, kKey), 9);

    // A last block whose count byte is above 7 would claim bytes that were never deciphered.
    Bytes text(16, 'y');
    text[15] = 12;
    Bytes c2(24);
    ASSERT_EQ(DesEncipherCbc(text.data(), 16, c2.data(), 24, kKey), 24);
    Bytes p2(16);
    EXPECT_EQ(DesDecipherCbc(c2.data(), 16, p2.data(), 16, kKey), -1);

    EXPECT_EQ(DesEncipherCbc(plain.data(), -1, out.data(), 15, kKey), -1);
    EXPECT_EQ(DesDecipherCbc(cipher.data(), -8, out.data(), 15, kKey), -1);
}

TEST(Crc, Bzip2VectorsAndOtherPolynomials)
{
    EXPECT_EQ(Crc32("123456789", 9, kCrcPolynomial), 0xFC891918u);
    EXPECT_EQ(Crc32("", 0, kCrcPolynomial), 0u);
    Bytes data(1000);
    SeedRand(7);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(Rand());
    // The table is rebuilt when the polynomial changes, and again when it changes back.
    for (uint32_t poly : {0x04C11DB7u, 0x1EDC6F41u, 0x04C11DB7u})
        EXPECT_EQ(Crc32(data.data(), 1000, static_cast<int>(poly)), BitwiseCrc(data, poly)) << poly;
}

TEST_F(EncipheredFileTest, SizesAndRoundTrips)
{
    struct Case {
        std::string text;
        uintmax_t size;
    };
    const Case cases[] = {
        {"", 12},
        {"12345678", 20},
        {"123456789", 20},
        {std::string("a\0b\r\n\"\\\xff", 8), 20},
        {std::string(100000, 'z') + "end", 100012},
    };
    for (const Case& c : cases) {
        const fs::path p = Path("t.dat");
        ASSERT_TRUE(WriteEncipheredFile(p.c_str(), c.text, kKey, 8));
        EXPECT_EQ(fs::file_size(p), c.size);
        std::string back = "stale";
        ASSERT_TRUE(ReadEncipheredFile(p.c_str(), back, kKey, 8));
        EXPECT_EQ(back, c.text);
        EXPECT_EQ(FileCount(), 1u);  // no temporary left behind
    }
    // The trailer is the little-endian CRC of the plain text.
    ASSERT_TRUE(WriteEncipheredFile(Path("c.dat").c_str(), "123456789", kKey, 8));
    const Bytes file = ReadAll(Path("c.dat"));
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x18, 0x19, 0x89, 0xFC}));
}

TEST_F(EncipheredFileTest, RejectedInputsLeaveTheTextAlone)
{
    const fs::path good = Path("good.dat");
    ASSERT_TRUE(WriteEncipheredFile(good.c_str(), "some options text", kKey, 8));
    const Bytes file = ReadAll(good);
    std::string text = "untouched";

    EXPECT_FALSE(ReadEncipheredFile(good.c_str(), text, "Wr0ngKey", 8));
    EXPECT_FALSE(ReadEncipheredFile(Path("missing.dat").c_str(), text, kKey, 8));

    for (size_t cut : {size_t{1}, size_t{4}, size_t{8}, file.size() - 3, file.size()}) {
        const fs::path p = Path("cut.dat");
        WriteAllBytes(p, Bytes(file.begin(), file.end() - static_cast<long>(cut)));
        EXPECT_FALSE(ReadEncipheredFile(p.c_str(), text, kKey, 8)) << cut;
    }
    Bytes flipped = file;
    flipped[3] ^= 0x10;
    WriteAllBytes(Path("flip.dat"), flipped);
    EXPECT_FALSE(ReadEncipheredFile(Path("flip.dat").c_str(), text, kKey, 8));
    EXPECT_EQ(text, "untouched");

    // 4 to 11 bytes hold no cipher block: the empty text, valid only with the CRC of nothing.
    WriteAllBytes(Path("nothing.dat"), Bytes(4, 0));
    EXPECT_TRUE(ReadEncipheredFile(Path("nothing.dat").c_str(), text, kKey, 8));
    EXPECT_EQ(text, "");
}

// A count byte above 7 must not make the reader check (and return) bytes beyond the deciphered
// text, even when the check sum was made to cover them.
TEST_F(EncipheredFileTest, BadCountByteIsRejected)
{
    Bytes text(16, 'k');
    text[15] = 12;
    Bytes cipher(24);
    ASSERT_EQ(DesEncipherCbc(text.data(), 16, cipher.data(), 24, kKey), 24);
    cipher.resize(16);
    Bytes claimed = text;  // 16 - 8 + 12 = 20 bytes: four more than the file holds
    claimed.resize(20, 0);
    const uint32_t crc = Crc32(claimed.data(), 20, kCrcPolynomial);
    for (int i = 0; i < 4; ++i)
        cipher.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    WriteAllBytes(Path("count.dat"), cipher);
    std::string out = "untouched";
    EXPECT_FALSE(ReadEncipheredFile(Path("count.dat").c_str(), out, kKey, 8));
    EXPECT_EQ(out, "untouched");
}

TEST_F(EncipheredFileTest, OversizedFileIsRefused)
{
    const fs::path p = Path("huge.dat");
    {
        std::ofstream(p).put('x');
    }
    fs::resize_file(p, static_cast<uintmax_t>(kMaxEncipheredFileSize) + 1);
    std::string text;
    EXPECT_FALSE(ReadEncipheredFile(p.c_str(), text, kKey, 8));
    EXPECT_FALSE(
        WriteEncipheredFile(Path("big.dat").c_str(), std::string(kMaxEncipheredFileSize, 'a'), kKey, 8));
    EXPECT_FALSE(fs::exists(Path("big.dat")));
}

TEST_F(EncipheredFileTest, FailedWriteKeepsOldFile)
{
    EXPECT_FALSE(WriteEncipheredFile((m_dir / "no" / "such" / "dir.dat").c_str(), "x", kKey, 8));
    EXPECT_FALSE(WriteEncipheredFile("", "x", kKey, 8));

    // A target that cannot be replaced fails at the rename: reported, the temporary removed.
    const fs::path busy = Path("busy.dat");
    fs::create_directory(busy);
    ASSERT_TRUE(WriteEncipheredFile((busy / "inner.dat").c_str(), "inner", kKey, 8));
    EXPECT_FALSE(WriteEncipheredFile(busy.c_str(), "new text", kKey, 8));
    EXPECT_EQ(FileCount(), 1u);
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile((busy / "inner.dat").c_str(), text, kKey, 8));
    EXPECT_EQ(text, "inner");
}

namespace {

// Runs a save of a large text in a child process whose file size limit is 4 KiB, as a full disk
// would; with `crash` the limit's signal kills the child mid-write. Returns the child's status.
int SaveUnderSizeLimit(const fs::path& path, bool crash)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        const bool ok = WriteEncipheredFile(path.c_str(), std::string(200000, 'n'), kKey, 8);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST_F(EncipheredFileTest, FullDiskDuringSaveReportsFailureAndKeepsOldFile)
{
    const fs::path p = Path("qorvanet.dat");
    ASSERT_TRUE(WriteEncipheredFile(p.c_str(), "old options", kKey, 8));
    const int status = SaveUnderSizeLimit(p, false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // the failure is reported
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile(p.c_str(), text, kKey, 8));
    EXPECT_EQ(text, "old options");
    EXPECT_EQ(FileCount(), 1u);  // the temporary file was removed
}

TEST_F(EncipheredFileTest, SaveInterruptedBeforeRenameLeavesOldFileReadable)
{
    const fs::path p = Path("qorvanet.dat");
    ASSERT_TRUE(WriteEncipheredFile(p.c_str(), "old options", kKey, 8));
    const int status = SaveUnderSizeLimit(p, true);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile(p.c_str(), text, kKey, 8));
    EXPECT_EQ(text, "old options");
}

// A failed read says why: the caller must not call a file it could not read damaged.
TEST_F(EncipheredFileTest, FailedReadSaysWhy)
{
    ASSERT_TRUE(WriteEncipheredFile(Path("good.dat").c_str(), "text", kKey, 8));
    std::ofstream(Path("garbled.dat"), std::ios::binary) << "garbled bytes, no check sum";
    fs::create_directory(Path("folder.dat"));
    fs::create_symlink("/proc/self/mem", Path("io_error.dat"));
    ASSERT_EQ(mkfifo(Path("pipe.dat").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* key;
        FileFault fault;
        int error;
    };
    const Case cases[] = {
        {"good.dat", kKey, kFileFine, 0},
        {"good.dat", "zz99ZZ00", kFileDamaged, 0},
        {"garbled.dat", kKey, kFileDamaged, 0},
        {"none.dat", kKey, kFileMissing, ENOENT},
        {"good.dat/inside", kKey, kFileMissing, ENOTDIR},
        {"folder.dat", kKey, kFileUnreadable, EISDIR},
        {"io_error.dat", kKey, kFileUnreadable, EIO},
        {"pipe.dat", kKey, kFileUnreadable, EINVAL},  // refused at once, not waited on
    };
    for (const Case& c : cases) {
        std::string text = "old";
        FileFault fault = kFileFine;
        int error = -1;
        const bool read = ReadEncipheredFile(Path(c.name).c_str(), text, c.key, 8, &fault, &error);
        EXPECT_EQ(read, c.fault == kFileFine) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(text, read ? "text" : "old") << c.name;
    }
}

TEST_F(EncipheredFileTest, WriteThroughALinkReplacesItsTarget)
{
    fs::create_directory(Path("target"));
    fs::create_symlink("target/real.dat", Path("link.dat"));
    ASSERT_TRUE(WriteEncipheredFile(Path("link.dat").c_str(), "through", kKey, 8));
    EXPECT_TRUE(fs::is_symlink(Path("link.dat")));
    std::string text;
    ASSERT_TRUE(ReadEncipheredFile(Path("target/real.dat").c_str(), text, kKey, 8));
    EXPECT_EQ(text, "through");
    EXPECT_EQ(FileCount(), 2u);
}
