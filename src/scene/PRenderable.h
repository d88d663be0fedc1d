#pragma once

#include <cstdint>
#include <memory>

#include "Render/MeshBufferRecord.h"
#include "Render/PMaterial.h"
#include "Render/PVertex.h"
#include "platform/gfxx/Math.h"

// Which filling of the vertex ring last wrote a part's vertices: the block
// that wrote them and its count of fillings.
struct CPFillMark {
    const void* writer = nullptr;
    uint32_t filling = 0;

    bool operator==(const CPFillMark&) const = default;
};

// The render part of a game object: what turns it into vertices, indices
// and a material for the frame.
class CPRenderable : public CPRefObject {
public:
    // True when the object is drawn from its own static mesh buffer.
    virtual bool GetBatchFlag() const = 0;
    virtual void SetBatchFlag(bool batch) = 0;
    // What the next FillVertices writes.
    virtual int32_t GetVertexCount() const = 0;
    virtual int32_t GetIndexCount() const = 0;
    // Writes the frame's vertices, and its indices offset by base (16-bit).
    virtual void FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t unused) = 0;
    // True when what FillVertices writes is quads, four vertices and six
    // indices each, every quad's indices naming its own vertices: a run of
    // them can be drawn apart from the rest, so a part larger than a
    // buffer slot still draws, in pieces.
    virtual bool IsMadeOfQuads() const { return false; }
    // The raw indices, with the first and the last one; empty unless the
    // part keeps indices of its own.
    virtual void FillIndices(uint16_t* indices, int32_t unused, uint16_t* first, uint16_t* last) {}
    // May be empty.
    virtual CPRefPtr<CPMaterial> GetMaterial() const = 0;

    // A batch object's placement and its mesh buffers; none for the others.
    virtual const plat::gfxx::D3DXMATRIX* GetWorldMatrix() const { return nullptr; }
    virtual const MeshBufferRecord* GetMeshBuffer() const { return nullptr; }

    // The filling that last wrote this part while FillVertices would write
    // the same again (its indices' base aside), so that filling's vertices
    // can be drawn again as they are; an empty mark once they may differ.
    // A part that cannot tell answers empty and is written every frame.
    virtual CPFillMark GetFillMark() const { return {}; }
    void SetFillMark(const CPFillMark& mark) { fillMark_ = mark; }

protected:
    // For parts whose written vertices just changed.
    void ForgetFill() { fillMark_ = {}; }
    const CPFillMark& KeptFillMark() const { return fillMark_; }

private:
    CPFillMark fillMark_;
};
