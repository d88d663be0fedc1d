#include "interface/PInterface.h"

#include "core/PLog.h"

CPInterface::CPInterface()
    : CPGameObject(KindMesh, "Interface"), quadBatch_(new CPRenderObject(nullptr)), typeName_("CPInterface - Interface") {
    SetRenderable(quadBatch_);
}

CPInterface::~CPInterface() {
    for (const CPRefPtr<CPWindow>& element : elements_) {
        element->ClearOwner();
    }
}

void CPInterface::UpdateBuffers() {
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    for (const CPRefPtr<CPWindow>& element : elements_) {
        if (!element->IsVisible()) {
            continue;
        }
        if (vertices.size() == kMaxQuads * 4) {
            LogMessage(GetLogStream(), 0, "Interface \"%s\" shows only its first %zu windows", GetName().c_str(),
                       kMaxQuads);
            break;
        }
        const auto base = static_cast<uint16_t>(vertices.size());
        const CPVertex* const corners = element->GetVertices();
        for (int i = 0; i < 4; ++i) {
            CPVertex vertex = corners[i];
            vertex.x += element->GetX();
            vertex.y += element->GetY();
            vertices.push_back(vertex);
        }
        const uint16_t* const corner = element->GetIndices();
        for (int i = 0; i < 6; ++i) {
            indices.push_back(static_cast<uint16_t>(corner[i] + base));
        }
    }
    quadBatch_->SetGeometry(std::move(vertices), std::move(indices));
}
