#include "core/CachedBlockStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>

#include "core/DynString.h"
#include "core/FileBlockCache.h"
#include "core/MemStream.h"
#include "core/ObjParser.h"
#include "core/TokenLexer.h"
#include "support/TempDir.h"

namespace {

using tavro::test::TempDir;

PDFValue NoDict() {
    PDFValue v;
    v.initNull();
    return v;
}

std::string ReadAll(Stream *s) {
    std::string out;
    for (int c; (c = s->readByte()) >= 0;) out += static_cast<char>(c);
    return out;
}

std::string Bytes(int n, int seed = 0) {
    std::string s(static_cast<size_t>(n), '\0');
    for (int i = 0; i < n; ++i) s[size_t(i)] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xff);
    return s;
}

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(CachedBlockStream, InitialDataReadsBack) {
    const std::string data = Bytes(25000);
    CachedBlockStream s(data.data(), 25000, nullptr, NoDict(), 0, 0, 0);
    EXPECT_EQ(s.getBlockCount(), 3);
    EXPECT_EQ(s.getLength(), 25000);
    EXPECT_EQ(s.getKind(), StreamKind::CachedBlock);
    EXPECT_TRUE(s.isCacheHealthy());
    s.rewind();
    EXPECT_EQ(ReadAll(&s), data);
    EXPECT_EQ(s.readByte(), -1);
    s.setPos(10235);
    std::string part(20000, '\0');
    EXPECT_EQ(s.readBlock(part.data(), 20000), 14765);
    EXPECT_EQ(part.substr(0, 14765), data.substr(10235));
    EXPECT_EQ(s.getPos(), 25000);
    s.setPos(10, -1);
    EXPECT_EQ(s.getPos(), 24990);
    EXPECT_EQ(s.peekByte(), static_cast<unsigned char>(data[24990]));
}

// Random writes and reads against a plain string, across block boundaries,
// with few memory blocks so most of the data lives in the file.
TEST(CachedBlockStream, RoundTripSpillsToFileAndCleansUp) {
    TempDir dir;
    for (int cipher : {0, 1}) {
        const std::string path = dir.file("cbs" + std::to_string(cipher));
        std::string model;
        {
            CachedBlockStream s(nullptr, 0, path.c_str(), NoDict(), cipher, 3, 100);
            // Whole blocks never written read as the end of the data, so
            // the data is laid down first and then overwritten in pieces.
            model = Bytes(5000, 99);
            ASSERT_EQ(s.write(model.data(), 5000), 5000);
            std::mt19937 rng(42 + cipher);
            for (int step = 0; step < 400; ++step) {
                int pos = static_cast<int>(rng() % 5000);
                int n = 1 + static_cast<int>(rng() % 450);
                std::string chunk = Bytes(n, step);
                if (rng() % 3 == 0) {
                    ASSERT_EQ(s.writeAt(chunk.data(), n, pos), n);
                } else {
                    s.setPos(pos);
                    ASSERT_EQ(s.write(chunk.data(), n), n);
                    EXPECT_EQ(s.getPos(), pos + n);
                }
                if (size_t(pos) > model.size()) model.resize(size_t(pos), '\0');
                model.replace(size_t(pos), std::min(size_t(n), model.size() - size_t(pos)), chunk);
                if (step % 50 == 0) {
                    int at = static_cast<int>(rng() % model.size());
                    s.setPos(at);
                    std::string got(model.size(), '\0');
                    int r = s.readBlock(got.data(), static_cast<int>(got.size()));
                    ASSERT_EQ(r, static_cast<int>(model.size()) - at);
                    ASSERT_EQ(got.substr(0, size_t(r)), model.substr(size_t(at)));
                }
            }
            EXPECT_EQ(s.getLength(), static_cast<int>(model.size()));
            s.rewind();
            EXPECT_EQ(ReadAll(&s), model);
            EXPECT_TRUE(Exists(path));
            EXPECT_TRUE(s.isCacheHealthy());
            if (cipher) {
                std::string disk;
                ASSERT_TRUE(tavro::test::ReadFileBytes(path, &disk));
                // No 100-byte run of the data is on disk as it is.
                for (size_t i = 0; i + 100 <= model.size(); i += 997)
                    EXPECT_EQ(disk.find(model.substr(i, 100)), std::string::npos) << i;
            }
        }
        EXPECT_FALSE(Exists(path)) << "cipher " << cipher;
    }
}

TEST(CachedBlockStream, SeekingPastTheEndExtends) {
    CachedBlockStream s(nullptr, 0, nullptr, NoDict(), 0, 0, 0);
    EXPECT_EQ(s.seekTo(30000), 30000);
    EXPECT_EQ(s.getLength(), 30000);
    s.rewind();
    EXPECT_EQ(s.readByte(), -1);  // never written: reads as the end

    CachedBlockStream t(nullptr, 0, nullptr, NoDict(), 0, 0, 0);
    EXPECT_EQ(t.writeAt("0123456789", 10, 5), 10);
    EXPECT_EQ(t.getLength(), 15);
    t.rewind();
    EXPECT_EQ(ReadAll(&t), std::string(5, '\0') + "0123456789");
}

// Positions are 64-bit: bytes written past 4 GiB read back there, also
// through a sub-stream (the blocks before them were never written).
TEST(CachedBlockStream, PositionsPastFourGibibytes) {
    constexpr int64_t kFar = int64_t(5) << 30;
    CachedBlockStream s(nullptr, 0, nullptr, NoDict(), 0, 0, 1 << 20);
    EXPECT_EQ(s.writeAt("far bytes", 9, kFar), 9);
    EXPECT_EQ(s.getLength(), kFar + 9);
    s.setPos(kFar);
    EXPECT_EQ(s.getPos(), kFar);
    char buf[9];
    ASSERT_EQ(s.readBlock(buf, 9), 9);
    EXPECT_EQ(std::string(buf, 9), "far bytes");
    std::unique_ptr<Stream> sub = s.makeSubStream(kFar + 4, true, 5, NoDict());
    sub->rewind();
    EXPECT_EQ(ReadAll(sub.get()), "bytes");
    s.setPos(3, -1);  // from the end
    EXPECT_EQ(s.getPos(), kFar + 6);
}

TEST(CachedBlockStream, SubStreamWindow) {
    const std::string data = Bytes(400);
    CachedBlockStream s(data.data(), 400, nullptr, NoDict(), 0, 0, 64);
    std::unique_ptr<Stream> sub = s.makeSubStream(100, true, 50, NoDict());
    sub->rewind();
    EXPECT_EQ(sub->getPos(), 100);
    EXPECT_EQ(ReadAll(sub.get()), data.substr(100, 50));
    sub->setPos(500);
    EXPECT_EQ(sub->getPos(), 150);
    auto *c = static_cast<CachedBlockStream *>(sub.get());
    sub->setPos(140);
    EXPECT_EQ(c->write(std::string(20, 'w').data(), 20), 10);
    s.setPos(135);
    char got[20];
    ASSERT_EQ(s.readBlock(got, 20), 20);
    EXPECT_EQ(std::string(got, 20), data.substr(135, 5) + std::string(10, 'w') + data.substr(150, 5));

    std::unique_ptr<Stream> dup = sub->duplicate();
    dup->rewind();
    EXPECT_EQ(dup->getLength(), 50);
    EXPECT_EQ(ReadAll(dup.get()).size(), 50u);
    dup.reset();
    sub.reset();
    // Sub-streams keep the store alive.
    std::unique_ptr<Stream> sub2 = s.makeSubStream(390, false, 0, NoDict());
    sub2->rewind();
    EXPECT_EQ(ReadAll(sub2.get()), data.substr(390));
    sub2.reset();
}

TEST(CachedBlockStream, SharedStoreKeepsStreamsApart) {
    TempDir dir;
    const std::string path = dir.file("shared");
    CFileBlockCache *store = new CFileBlockCache(path.c_str(), 0, 2, 1, 64);
    std::unique_ptr<CachedBlockStream> a = CachedBlockStream::fromSharedCache(store, NoDict());
    std::unique_ptr<CachedBlockStream> b = CachedBlockStream::fromSharedCache(store, NoDict());
    const std::string da = Bytes(1000, 1), db = Bytes(700, 2);
    EXPECT_EQ(a->write(da.data(), 1000), 1000);
    EXPECT_EQ(b->write(db.data(), 700), 700);
    std::unique_ptr<Stream> aSub = a->makeSubStream(0, false, 0, NoDict());
    a->rewind();
    b->rewind();
    EXPECT_EQ(ReadAll(a.get()), da);
    EXPECT_EQ(ReadAll(b.get()), db);
    a.reset();  // its sub-stream still holds the map
    aSub->rewind();
    EXPECT_EQ(ReadAll(aSub.get()), da);
    aSub.reset();
    store->lock();
    EXPECT_EQ(store->getFreeCount(), 16);  // a's blocks given back
    store->unlock();
    b->rewind();
    EXPECT_EQ(ReadAll(b.get()), db);
    // New data takes the freed blocks and leaves b intact.
    std::unique_ptr<CachedBlockStream> c = CachedBlockStream::fromSharedCache(store, NoDict());
    EXPECT_EQ(c->write(da.data(), 1000), 1000);
    b->rewind();
    EXPECT_EQ(ReadAll(b.get()), db);
    c.reset();
    b.reset();
    store->release();
    EXPECT_FALSE(Exists(path));
}

// A sub-stream made before its parent grew never takes the parent's
// later blocks away by seeking.
TEST(CachedBlockStream, StaleSubStreamDoesNotShrinkSharedData) {
    CFileBlockCache *store = new CFileBlockCache(nullptr, 0, 4, 0, 64);
    std::unique_ptr<CachedBlockStream> a = CachedBlockStream::fromSharedCache(store, NoDict());
    a->write("x", 1);
    std::unique_ptr<Stream> early = a->makeSubStream(0, false, 0, NoDict());
    const std::string more = Bytes(1000);
    a->setPos(0);
    a->write(more.data(), 1000);
    early->setPos(300);
    a->rewind();
    EXPECT_EQ(ReadAll(a.get()), more);
    early.reset();
    a.reset();
    store->release();
}

TEST(CachedBlockStream, RewriteFrom) {
    const std::string data = Bytes(5000);
    CachedBlockStream s(data.data(), 5000, nullptr, NoDict(), 0, 0, 512);
    const std::string repl = Bytes(100000, 3);
    Stream *src = new MemStream(const_cast<char *>(repl.data()), 0, int(repl.size()), NoDict(), false);
    EXPECT_TRUE(s.canRewrite());
    EXPECT_TRUE(s.rewriteFrom(0, src));
    EXPECT_EQ(s.getLength(), 100000);
    EXPECT_EQ(s.getPos(), 100000);
    s.rewind();
    EXPECT_EQ(ReadAll(&s), repl);
    EXPECT_TRUE(s.rewriteFrom(40, nullptr));
    EXPECT_EQ(s.getLength(), 40);
    s.rewind();
    EXPECT_EQ(ReadAll(&s), repl.substr(0, 40));
    delete src;
}

TEST(CachedBlockStream, WriteAtLeavesTheReadBufferAlone) {
    const std::string data = Bytes(200);
    CachedBlockStream s(data.data(), 200, nullptr, NoDict(), 0, 0, 64);
    s.setPos(10);
    EXPECT_EQ(s.readByte(), static_cast<unsigned char>(data[10]));
    EXPECT_EQ(s.writeAt("ZZZZ", 4, 11), 4);
    EXPECT_EQ(s.getPos(), 11);
    EXPECT_EQ(s.readByte(), static_cast<unsigned char>(data[11]));  // from the buffer
    s.setPos(11);
    EXPECT_EQ(s.readByte(), 'Z');
    EXPECT_EQ(s.writeAt("E", 1, -1), 1);  // at the end
    EXPECT_EQ(s.getLength(), 201);
}

TEST(CachedBlockStream, ErrorsStopTheStream) {
    const std::string data = Bytes(100);
    CachedBlockStream s(data.data(), 100, nullptr, NoDict(), 0, 0, 0);
    s.setPos(50);
    s.setError(-7, "read failed");
    EXPECT_EQ(s.getErrorCode(), -7);
    EXPECT_STREQ(s.getErrorText(), "read failed");
    EXPECT_EQ(s.seekTo(80), 0);
    EXPECT_EQ(s.readByte(), -1);
    char buf[4];
    EXPECT_EQ(s.readBlock(buf, 4), 0);
    EXPECT_EQ(s.write("ab", 2), 0);
    s.setError(0, nullptr);
    EXPECT_STREQ(s.getErrorText(), "");
    s.rewind();
    EXPECT_EQ(ReadAll(&s), data);
}

// A document held in a cached block stream parses like a file.
TEST(CachedBlockStream, ParserReadsStreamObjects) {
    const std::string doc = "1 0 obj\n<< /Length 5 >>\nstream\nhello\nendstream\nendobj\n";
    CachedBlockStream s(doc.data(), int(doc.size()), nullptr, NoDict(), 0, 0, 16);
    ObjParser parser(nullptr, std::make_unique<TokenLexer>(nullptr, s.makeSubStream(8, false, 0, NoDict())), true);
    PDFValue v;
    parser.getObject(&v);
    ASSERT_TRUE(v.isStream());
    v.getStream()->rewind();
    EXPECT_EQ(ReadAll(v.getStream()), "hello");
    v.clear();
}

}  // namespace
