// Tile layer data: CSV, base64 (optionally zlib/gzip/zstd compressed) -> gids -> tile refs.
//
// Every decoder writes into a buffer of exactly the expected size (width * height * 4 bytes for
// base64) and fails when the input wants to produce more or less, so a hostile stream can neither
// allocate beyond the checked layer size nor wrap values.
#include "TiledDetail.h"

#include <algorithm>
#include <array>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace ledge::content::detail {

namespace {

// Turns the text of a tile layer into tile refs in stages. decodeTileData yields exactly the
// expected number of gids, GidMapper finds the tileset and local tile behind each one, and
// mergeChunks lays the chunks of an infinite map into a single grid. Buffers are sized from the
// expected count, so checkGridSize has to pass before any decoding starts. Errors go through
// Context::fail, which throws, so a caller gets a complete result or none.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string decodeBase64(std::string_view text, const Context& ctx) {
    // Built once, on the first call. It maps each character to its 6-bit value, with -1 for those
    // outside the alphabet.
    static const std::array<signed char, 256> table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    std::size_t chars = 0, padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        ++chars;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0) ctx.fail("invalid base64 character in tile data");
        if (padding) ctx.fail("base64 tile data continues after its padding");
        // Old bits drift off the top of `acc` harmlessly, since only the low `bits` bits are still
        // pending. For "TW" the values 19 and 22 make 12 bits: the upper 8 give 77, the letter M,
        // and 4 wait for the next character.
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // `chars` counts padding but not whitespace, so text may be wrapped over lines but must be
    // padded to a multiple of four. Bits left over in the last group, such as the 4 in "TQ==", are
    // dropped.
    if (chars % 4 != 0 || padding > 2) ctx.fail("base64 tile data has a bad length or padding");
    return out;
}

void inflateInto(std::string_view in, std::vector<unsigned char>& out, const Context& ctx) {
    z_stream s{};
    // 15 + 32: zlib or gzip header, detected (Tiled may label zlib data as gzip and vice versa).
    if (inflateInit2(&s, 15 + 32) != Z_OK) ctx.fail("cannot start zlib");
    // ctx.fail throws out of the loop below, so only a destructor releases the zlib state on each
    // way out.
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{s};
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());  // in.size() <= file size cap < 4 GiB
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    unsigned char extra = 0;
    bool full = false;
    for (;;) {
        // A full buffer does not yet mean the stream is done, as its end marker and checksum may
        // still be unread. The first time round, output moves to the spare byte; if that fills as
        // well, the data is too long. An empty `out` goes straight to the spare byte.
        if (s.avail_out == 0) {
            if (full) ctx.fail("compressed tile data inflates past width * height * 4 bytes");
            full = true;  // probe with one spare byte: the stream must end without using it
            s.next_out = &extra;
            s.avail_out = 1;
        }
        const int r = inflate(&s, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            // The stream can end in the same call that wrote the spare byte, before the test at
            // the top of the loop sees it.
            if (full && s.avail_out == 0) ctx.fail("compressed tile data inflates past width * height * 4 bytes");
            break;
        }
        if (r == Z_OK) continue;
        // There is always room for output at this point, so a lack of progress means the input ran
        // out.
        if (r == Z_BUF_ERROR) ctx.fail("compressed tile data is truncated");
        ctx.fail(std::string("corrupt compressed tile data") + (s.msg ? std::string(": ") + s.msg : ""));
    }
    // Once `full` is set, avail_out describes the spare byte and says nothing about a shortfall in
    // `out`.
    if (!full && s.avail_out != 0)
        ctx.fail("compressed tile data inflates to " + std::to_string(out.size() - s.avail_out) +
                 " bytes, expected " + std::to_string(out.size()));
    // This also refuses a second gzip member appended to the first.
    if (s.avail_in != 0) ctx.fail("trailing bytes after the compressed tile data");
}

void zstdInto(std::string_view in, std::vector<unsigned char>& out, const Context& ctx) {
    ZSTD_DCtx* dctx = ZSTD_createDCtx();
    if (!dctx) ctx.fail("cannot start zstd");
    // Releases the context on the throwing paths as well as on the normal one.
    struct Free {
        ZSTD_DCtx* d;
        ~Free() { ZSTD_freeDCtx(d); }
    } free{dctx};
    // One-shot decoding writes straight into `out` (no window buffer) and reports dstSize_tooSmall
    // when the frames, with or without a declared size, want more room.
    const std::size_t n = ZSTD_decompressDCtx(dctx, out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(n)) {
        if (ZSTD_getErrorCode(n) == ZSTD_error_dstSize_tooSmall)
            ctx.fail("compressed tile data inflates past width * height * 4 bytes");
        ctx.fail(std::string("corrupt zstd tile data: ") + ZSTD_getErrorName(n));
    }
    // A short result would leave the zeros `out` was filled with at its end, and they would pass
    // for empty cells.
    if (n != out.size())
        ctx.fail("compressed tile data inflates to " + std::to_string(n) + " bytes, expected " +
                 std::to_string(out.size()));
}

// Whitespace may surround a value but cannot replace a comma: "1, 2,\n3" gives three values, while
// "1 2" fails at the comma check.
std::vector<std::uint32_t> decodeCsv(std::string_view text, std::size_t count, const Context& ctx) {
    std::vector<std::uint32_t> out;
    out.reserve(count);
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && isSpace(text[i])) ++i;
        if (i == n) break;  // also accepts one trailing comma
        std::size_t j = i;
        while (j < n && text[j] != ',' && !isSpace(text[j])) ++j;
        const std::string_view token = text.substr(i, j - i);
        // Values are numbered from 1 in messages, and this is the one being read, not yet stored.
        auto index = [&] { return std::to_string(out.size() + 1); };
        if (token.empty()) ctx.fail("empty value #" + index() + " in CSV tile data");
        auto v = parseUint32(token);
        if (!v) {
            // This only selects the message: "4294967296" is all digits and too large, whereas
            // "-1" is no tile id at all.
            const bool digits = token.find_first_not_of("0123456789") == std::string_view::npos;
            ctx.fail("CSV value #" + index() + " " + quote(token) +
                     (digits ? " does not fit in 32 bits" : " is not a tile id"));
        }
        // Tested before the push, so excess input cannot grow the vector past `count`.
        if (out.size() == count) ctx.fail("CSV tile data has more than " + std::to_string(count) + " values");
        out.push_back(*v);
        i = j;
        while (i < n && isSpace(text[i])) ++i;
        if (i == n) break;
        if (text[i] != ',') ctx.fail("expected ',' after CSV value #" + std::to_string(out.size()));
        ++i;
    }
    if (out.size() != count)
        ctx.fail("CSV tile data has " + std::to_string(out.size()) + " values, expected " + std::to_string(count));
    return out;
}

}  // namespace

std::vector<std::uint32_t> decodeTileData(std::string_view encoding, std::string_view compression,
                                          std::string_view text, std::size_t count, const Context& ctx) {
    if (encoding == "csv") {
        if (!compression.empty()) ctx.fail("CSV tile data cannot be compressed");
        return decodeCsv(text, count, ctx);
    }
    if (encoding != "base64") ctx.fail("unknown tile data encoding " + quote(encoding));
    const std::string bytes = decodeBase64(text, ctx);
    std::vector<unsigned char> raw;
    if (compression.empty()) {
        if (bytes.size() != count * 4)
            ctx.fail("base64 tile data has " + std::to_string(bytes.size()) + " bytes, expected " +
                     std::to_string(count * 4));
        raw.assign(bytes.begin(), bytes.end());
    } else {
        // Sized before decoding, because both decompressors take the size of `raw` as the exact
        // length they must produce.
        raw.resize(count * 4);
        if (compression == "zlib" || compression == "gzip")
            inflateInto(bytes, raw, ctx);
        else if (compression == "zstd")
            zstdInto(bytes, raw, ctx);
        else
            ctx.fail("unknown tile data compression " + quote(compression));
    }
    std::vector<std::uint32_t> gids(count);
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned char* p = raw.data() + 4 * k;
        // Gids are stored low byte first, and building them by shifts works on any host byte
        // order. Bytes 01 00 00 80 give 0x80000001: tile id 1 with the top flag bit set. The casts
        // come before the shifts so that the last byte is not moved into an int's sign bit.
        gids[k] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    return gids;
}

GidMapper::GidMapper(const std::vector<MapTileset>& tilesets) : tilesets_(tilesets) {
    // Entries with firstGid 0 (template-only tilesets) follow the map's own ones.
    auto end = std::find_if(tilesets.begin(), tilesets.end(), [](const MapTileset& t) { return t.firstGid == 0; });
    // A count stays valid when the vector grows and moves its storage, where a stored iterator
    // would not.
    inGidSpace_ = std::size_t(end - tilesets.begin());
}

TileRef GidMapper::resolve(std::uint32_t gid, const Context& ctx) const {
    // The top four bits are flags: gid 0x80000005 is id 5 with flags 8.
    const std::uint32_t id = gid & 0x0FFFFFFFu;
    if (id == 0) return {};  // flags on an empty cell mean nothing
    // Finds the first tileset that starts past `id`; the one before it is the owner. With first
    // gids 1 and 101, id 100 is tile 99 of the first and id 101 is tile 0 of the second. This
    // relies on the leading entries being in ascending firstGid order.
    auto it = std::upper_bound(tilesets_.begin(), tilesets_.begin() + std::ptrdiff_t(inGidSpace_), id,
                               [](std::uint32_t v, const MapTileset& t) { return v < t.firstGid; });
    if (it == tilesets_.begin()) ctx.fail("gid " + std::to_string(gid) + " belongs to no tileset");
    --it;
    const std::uint32_t local = id - it->firstGid;
    // Gid ranges may leave gaps between tilesets, so an id past the owner's last tile still gets
    // this far. `tileset` must not be null here.
    if (!it->tileset->hasTile(local))
        ctx.fail("gid " + std::to_string(gid) + " names tile " + std::to_string(local) + ", which tileset " +
                 quote(it->tileset->name) + " does not have");
    TileRef ref;
    ref.tile = local;
    ref.tileset = static_cast<std::uint16_t>(it - tilesets_.begin());
    ref.flags = static_cast<std::uint8_t>(gid >> 28);
    return ref;
}

void checkGridSize(std::int64_t width, std::int64_t height, const Limits& limits, const Context& ctx) {
    if (width < 1 || height < 1 || width > limits.maxMapSide || height > limits.maxMapSide)
        ctx.fail("size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range (1.." +
                 std::to_string(limits.maxMapSide) + ")");
    // Both sides are known to be positive by now, so the unsigned casts keep their values.
    if (std::uint64_t(width) * std::uint64_t(height) > limits.maxLayerCells)
        ctx.fail("size " + std::to_string(width) + " x " + std::to_string(height) + " has more than " +
                 std::to_string(limits.maxLayerCells) + " cells");
}

std::vector<TileRef> resolveCells(const std::vector<std::uint32_t>& gids, const GidMapper& mapper,
                                  const Context& ctx) {
    std::vector<TileRef> cells;
    cells.reserve(gids.size());
    // Cell k comes from gid k, so the row order of the data carries over. One bad gid throws and
    // discards the whole list.
    for (std::uint32_t gid : gids) cells.push_back(gid ? mapper.resolve(gid, ctx) : TileRef{});
    return cells;
}

void warnLargerThanMap(Loader& loader, const TileGrid& grid, const Map& map, const Context& ctx) {
    if (map.infinite || (grid.width <= map.width && grid.height <= map.height)) return;
    loader.warn(ctx, "the layer is " + std::to_string(grid.width) + " x " + std::to_string(grid.height) +
                         " cells, larger than the map (" + std::to_string(map.width) + " x " + std::to_string(map.height) +
                         "): the cells past the map's edge are kept");
}

TileGrid mergeChunks(std::vector<Chunk> chunks, Loader& loader, const Context& ctx) {
    const Limits& limits = loader.limits();
    TileGrid grid;
    if (chunks.empty()) return grid;
    // Each far edge is checked alone first, so the message can name the chunk at fault. The sum is
    // 64-bit: x = 2147483640 with width 16 reaches 2147483656, which would overflow 32 bits.
    for (const Chunk& c : chunks)
        if (std::int64_t(c.x) + c.width > INT32_MAX || std::int64_t(c.y) + c.height > INT32_MAX)
            ctx.fail("chunk at " + std::to_string(c.x) + "," + std::to_string(c.y) + ": its far edge (" +
                     std::to_string(std::int64_t(c.x) + c.width) + "," + std::to_string(std::int64_t(c.y) + c.height) +
                     ") passes the largest cell coordinate, 2147483647");
    // The bounding box of all chunks, with x1 and y1 exclusive. Chunks of 16 x 16 at -16,0 and
    // 16,0 give x0 = -16 and x1 = 32, so a grid 48 wide and 16 high.
    std::int64_t x0 = chunks[0].x, y0 = chunks[0].y, x1 = x0, y1 = y0;
    for (const Chunk& c : chunks) {
        x0 = std::min<std::int64_t>(x0, c.x);
        y0 = std::min<std::int64_t>(y0, c.y);
        x1 = std::max<std::int64_t>(x1, std::int64_t(c.x) + c.width);
        y1 = std::max<std::int64_t>(y1, std::int64_t(c.y) + c.height);
    }
    const std::int64_t w = x1 - x0, h = y1 - y0;
    // Gaps between chunks count too, so two small chunks far apart can exceed the limit. This must
    // precede the allocations below, which are sized by the whole box.
    if (w > limits.maxMapSide || h > limits.maxMapSide || std::uint64_t(w) * std::uint64_t(h) > limits.maxLayerCells ||
        x1 > INT32_MAX || y1 > INT32_MAX)
        ctx.fail("chunks span " + std::to_string(w) + " x " + std::to_string(h) + " cells, more than the limit");
    grid.originX = static_cast<std::int32_t>(x0);
    grid.originY = static_cast<std::int32_t>(y0);
    grid.width = static_cast<std::int32_t>(w);
    grid.height = static_cast<std::int32_t>(h);
    // Cells that no chunk covers keep this empty ref.
    grid.cells.assign(std::size_t(w * h), TileRef{});
    std::vector<std::int32_t> writer(std::size_t(w * h), -1);  // which chunk set each cell
    bool overlapWarned = false;
    for (std::size_t k = 0; k < chunks.size(); ++k) {  // later chunks overwrite earlier ones, as in Tiled
        const Chunk& c = chunks[k];
        for (std::int32_t row = 0; row < c.height; ++row) {
            // Index of the row's first cell in the merged grid. In a box 48 wide starting at x =
            // -16, row 2 of a chunk at 16,0 starts at 2 * 48 + 32 = 128.
            const std::size_t dst = std::size_t((c.y - y0 + row) * w + (c.x - x0));
            for (std::int32_t col = 0; col < c.width; ++col) {
                std::int32_t& by = writer[dst + std::size_t(col)];
                // `by` still holds the index of the earlier chunk here, which the message needs.
                // One warning is given per merge, however many cells overlap.
                if (by >= 0 && !overlapWarned) {
                    const Chunk& first = chunks[std::size_t(by)];
                    loader.warn(ctx, "chunks at " + std::to_string(first.x) + "," + std::to_string(first.y) + " and " +
                                         std::to_string(c.x) + "," + std::to_string(c.y) +
                                         " overlap: the later one's cells win, as in Tiled");
                    overlapWarned = true;
                }
                by = std::int32_t(k);
            }
            // Copies a whole row, so each chunk must hold width * height cells in row order.
            std::copy_n(c.cells.begin() + std::ptrdiff_t(row) * c.width, c.width, grid.cells.begin() + std::ptrdiff_t(dst));
        }
    }
    return grid;
}

}  // namespace ledge::content::detail
