// Which buffers are written in place in a backend's own store, and what a
// lock of each hands to the backend.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "platform/gfx/GfxFixture.h"
#include "platform/gfx/RecordingBackend.h"

namespace gfxtest {
namespace {

// A recording backend that hands out stores of its own, as OpenGL does, and
// keeps what it was asked for.
class MappingBackend : public RecordingBackend {
public:
    using RecordingBackend::RecordingBackend;

    // One MapBuffer request as the backend received it; the defaulted == lets the test compare the
    // whole list in one check.
    struct Map {
        UINT offset, length;
        bool discard;
        bool operator==(const Map&) const = default;
    };

    // Each buffer gets a zero-filled store of its own size. The handle is the store's 1-based
    // position, so handle 0 is never handed out and MapBuffer indexes with buffer - 1.
    BackendHandle CreateBuffer(UINT size, bool index) override {
        stores.emplace_back(size);
        return static_cast<BackendHandle>(stores.size());
    }
    // Only the byte count of each upload is kept, so a test can check how much was sent but not
    // what.
    void UploadBuffer(BackendHandle buffer, const uint8_t* data, UINT size, UINT offset, UINT length,
                      bool discard) override {
        uploads.push_back(length);
    }
    // Answering true offers the device the mapping path that the in-place cases expect.
    bool MapsBuffers() const override { return true; }
    // Returns a pointer straight into the store at offset, so bytes written through a lock land in
    // the store itself.
    uint8_t* MapBuffer(BackendHandle buffer, UINT offset, UINT length, bool discard) override {
        maps.push_back({offset, length, discard});
        return stores[buffer - 1].data() + offset;
    }
    void UnmapBuffer(BackendHandle buffer) override { ++unmaps; }

    std::vector<std::vector<uint8_t>> stores;
    std::vector<UINT> uploads;
    std::vector<Map> maps;
    int unmaps = 0;
};

// inPlace is what WrittenInPlace should report for a buffer of this kind and usage; index chooses
// an index buffer over a vertex buffer.
struct LockCase {
    const char* name;
    bool index;
    DWORD usage;
    bool inPlace;
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class BufferLockTest : public ::testing::TestWithParam<LockCase> {
protected:
    // The backend moves into the device; backend_ keeps a bare pointer for inspection that stays
    // valid only while device_ holds it.
    void SetUp() override {
        auto backend = std::make_unique<MappingBackend>(recording_);
        backend_ = backend.get();
        device_.reset(new Device(std::move(backend)));
        D3DPRESENT_PARAMETERS params = WindowedParameters(nullptr);
        ASSERT_EQ(device_->Start(&params), S_OK);
    }

    // Both kinds are 32 bytes. EXPECT is used rather than ASSERT because fatal assertions need a
    // void function; on failure a null buffer comes back, and the test's ASSERT_NE stops there.
    Owned<Buffer> MakeBuffer(const LockCase& c) {
        if (c.index) {
            IndexBuffer* indices = nullptr;
            EXPECT_EQ(device_->CreateIndexBuffer(32, c.usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr), S_OK);
            return Owned<Buffer>(indices);
        }
        VertexBuffer* vertices = nullptr;
        EXPECT_EQ(device_->CreateVertexBuffer(32, c.usage, kScreenFvf, D3DPOOL_DEFAULT, &vertices, nullptr), S_OK);
        return Owned<Buffer>(vertices);
    }

    Recording recording_;
    MappingBackend* backend_ = nullptr;
    Owned<Device> device_;
};

TEST_P(BufferLockTest, WriteOnlyVerticesAreWrittenOnceInTheBackendsStore) {
    const LockCase& c = GetParam();
    Owned<Buffer> buffer = MakeBuffer(c);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->WrittenInPlace(), c.inPlace);
    // Creation may already have uploaded; clearing leaves only what the lock below causes.
    backend_->uploads.clear();
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(8, 4, &data, D3DLOCK_DISCARD), S_OK);
    std::fill_n(static_cast<uint8_t*>(data), 4, 0xAB);
    ASSERT_EQ(buffer->Unlock(), S_OK);
    // The last store made belongs to this buffer, since it was created last.
    const std::vector<uint8_t>& store = backend_->stores.back();
    // The in-place case maps exactly bytes 8..11 with discard once, unmaps once, uploads nothing,
    // and the buffer keeps no copy of its own.
    if (c.inPlace) {
        EXPECT_EQ(data, store.data() + 8);
        EXPECT_EQ(store[8], 0xAB);
        EXPECT_EQ(store[11], 0xAB);
        EXPECT_EQ(backend_->maps, (std::vector<MappingBackend::Map>{{8, 4, true}}));
        EXPECT_EQ(backend_->unmaps, 1);
        EXPECT_TRUE(backend_->uploads.empty());
        EXPECT_EQ(buffer->Data(), nullptr);
    } else {
        EXPECT_EQ(data, buffer->Data() + 8);
        EXPECT_EQ(buffer->Data()[11], 0xAB);
        EXPECT_TRUE(backend_->maps.empty());
        EXPECT_EQ(backend_->uploads, std::vector<UINT>{4});
    }
}

// Index buffers keep their copy: draws are checked against their indices.
INSTANTIATE_TEST_SUITE_P(Buffers, BufferLockTest,
                         ::testing::Values(LockCase{"WriteOnlyVertices", false, D3DUSAGE_WRITEONLY, true},
                                           LockCase{"DynamicWriteOnlyVertices", false,
                                                    D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, true},
                                           LockCase{"ReadableVertices", false, D3DUSAGE_DYNAMIC, false},
                                           LockCase{"WriteOnlyIndices", true, D3DUSAGE_WRITEONLY, false}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfxtest
