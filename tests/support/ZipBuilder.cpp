#include "support/ZipBuilder.h"

#include <zlib.h>

namespace tavro::test {

namespace {

void Put16(std::string &s, uint32_t v) {
    s.push_back(char(v & 0xff));
    s.push_back(char((v >> 8) & 0xff));
}

void Put32(std::string &s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

}  // namespace

std::string RawDeflate(const std::string &data) {
    z_stream z = {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

ZipBuilder &ZipBuilder::add(ZipBuildEntry entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

ZipBuilder &ZipBuilder::add(const std::string &name, const std::string &data, bool deflate) {
    ZipBuildEntry e;
    e.name = name;
    e.data = data;
    e.deflate = deflate;
    return add(std::move(e));
}

std::string ZipBuilder::build(const std::string &comment) const {
    std::string out, dir;
    for (const ZipBuildEntry &e : entries_) {
        const std::string packed = e.deflate ? RawDeflate(e.data) : e.data;
        const uint32_t crc =
            e.setCrc ? e.crc : uint32_t(crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), uInt(e.data.size())));
        const uint32_t size = e.setUncompressedSize ? e.uncompressedSize : uint32_t(e.data.size());
        const uint16_t method = e.deflate ? 8 : 0;
        const uint32_t offset = uint32_t(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, e.flags);
        Put16(out, method);
        Put16(out, e.dosTime);
        Put16(out, e.dosDate);
        Put32(out, crc);
        Put32(out, uint32_t(packed.size()));
        Put32(out, size);
        Put16(out, uint32_t(e.name.size()));
        Put16(out, 0);
        out += e.name;
        out += packed;

        Put32(dir, 0x02014b50);
        Put16(dir, 0x031e);  // made on Unix
        Put16(dir, 20);
        Put16(dir, e.flags);
        Put16(dir, method);
        Put16(dir, e.dosTime);
        Put16(dir, e.dosDate);
        Put32(dir, crc);
        Put32(dir, uint32_t(packed.size()));
        Put32(dir, size);
        Put16(dir, uint32_t(e.name.size()));
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put32(dir, 0);
        Put32(dir, offset);
        dir += e.name;
    }
    const uint32_t dirOffset = uint32_t(out.size());
    out += dir;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(entries_.size()));
    Put16(out, uint32_t(entries_.size()));
    Put32(out, uint32_t(dir.size()));
    Put32(out, dirOffset);
    Put16(out, uint32_t(comment.size()));
    out += comment;
    return out;
}

}  // namespace tavro::test
