/*
 * An interface is a game object that loads a screen from an interface file. It keeps its windows
 * and buttons in file order and merges all their visible quads into one render object; texts, edit
 * boxes and cursors are separate child objects. Load parses the file inside the pass's shared
 * asset load and fills name-keyed tables, then adopts the children it made and builds the quads.
 * Registry mouse events choose the hot element, which alone receives presses and releases.
 * Keyboard selection and Enter move to a button, and click it, at a point just inside its corner.
 * Script-facing calls find elements by name and ignore unknown names.
 */
#include "interface/PInterface.h"

#include <algorithm>
#include <limits>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/ReleaseStorage.h"
#include "game/progress/PGameData.h"
#include "interface/AlignToScreen.h"
#include "interface/InterfaceRegistry.h"
#include "interface/SPFontManager.h"
#include "script/PScriptManager.h"

namespace {

// The quad batch's material layer is this plus the layer given to Load, so layer 3 gives 203; the
// cursor's layer is fixed.
constexpr int32_t kBaseLayer = 200;
constexpr int32_t kCursorLayer = 210;
constexpr const char* kCursorEffect = "interface.fx";
constexpr const char* kCursorName = "cursor";
// Texts sit half a pixel down and right of the written place.
constexpr float kTextShift = 0.5f;
// Keyboard selection and Enter act this far inside a button's corner.
constexpr float kInside = 1.0f;

// For example, "menu" gives "Data\Interface\menu1024.int".
std::string InterfaceFileName(const std::string& name) { return "Data\\Interface\\" + name + "1024.int"; }

CPRefPtr<CPMaterial> Material(int32_t layer, const std::string& effect, const std::string& texture) {
    CPMaterialManager* const materials = GetMaterialManager();
    return materials != nullptr ? materials->GetMaterial(layer, effect, {texture}) : CPRefPtr<CPMaterial>();
}

std::string LocalizedString(const std::string& key) {
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return std::string();
    }
    const auto found = data->Strings.find(key);
    // A missing key, or no game data at all, gives empty text.
    return found != data->Strings.end() ? found->second : std::string();
}

void LayOut(const TextRecord& record, const std::string& text) {
    if (SPFontManager* const fonts = GetFontManager()) {
        fonts->BuildText(record.object, record.x, record.y, record.font, text);
    }
}

// A shown window or button from its block's lines.
void LoadBlock(CPWindow& window, const InterfaceElementBlock& block, const InterfaceFileContents& contents) {
    std::string text;
    for (const std::string& line : block.lines) {
        // The block's lines are joined back into newline-ended text so the window's Load can read
        // them through a section reader.
        text += line + "\n";
    }
    CPSectionReader reader(text.data(), static_cast<int32_t>(text.size()));
    // Visibility is set before Load. A button's Load then replaces it with its normal look's
    // visibility.
    window.SetVisible(true);
    window.Load(reader, contents.textureWidth, contents.textureHeight);
}

bool Selectable(const CPButton& button) { return button.IsEnabled() && button.IsVisible(); }

// The first selectable button walking forwards or backwards: from the hot
// button the walk wraps round and ends on it; without one it runs from one
// end of the list to the other.
const CPButton* FindSelectable(const std::vector<CPRefPtr<CPButton>>& buttons, const CPButton* hot, bool forwards) {
    const size_t count = buttons.size();
    const auto at = std::find_if(buttons.begin(), buttons.end(),
                                 [hot](const CPRefPtr<CPButton>& button) { return button.Get() == hot; });
    // Without a hot button, the start is chosen so the first step lands on an end. Forwards, it
    // starts at count - 1 so step 1 gives index 0; backwards, it starts at 0 so step 1 gives count
    // - 1. Callers return early on an empty list.
    const size_t start = at != buttons.end() ? static_cast<size_t>(at - buttons.begin()) : (forwards ? count - 1 : 0);
    for (size_t step = 1; step <= count; ++step) {
        // Adding count before subtracting keeps the unsigned index from going below zero. For
        // example, with 4 buttons and the hot one at index 2, forwards visits 3, 0, 1, 2, and
        // backwards visits 1, 0, 3, 2.
        const size_t index = forwards ? (start + step) % count : (start + count - step) % count;
        if (Selectable(*buttons[index])) {
            return buttons[index].Get();
        }
    }
    return nullptr;
}

}  // namespace

CPInterface::CPInterface()
    : CPGameObject(KindMesh, "Interface"),
      quadBatch_(new CPRenderObject(nullptr)),
      typeName_("CPInterface - Interface") {
    // The quad batch is this object's renderable; UpdateBuffers replaces its geometry.
    SetRenderable(quadBatch_);
    GetInterfaceRegistry().Register(this);
}

CPInterface::~CPInterface() {
    // Leaving the registry first moves any broadcast under way past this interface. The elements
    // are then told to forget their owner.
    GetInterfaceRegistry().Unregister(this);
    for (const CPRefPtr<CPWindow>& element : elements_) {
        element->ClearOwner();
    }
}

void CPInterface::Add(int32_t orderKey) {
    // Set before the broadcast below, which also reaches this interface and places its cursor and
    // hover at the pointer. Activate skips that step.
    active_ = true;
    InterfaceRegistry& registry = GetInterfaceRegistry();
    int32_t x = 0;
    int32_t y = 0;
    if (registry.GetMousePosition(x, y)) {
        registry.InterfaceMouseMove(static_cast<float>(x), static_cast<float>(y));
    }
    CPGameObject::Add(orderKey);
}

void CPInterface::Activate(int32_t orderKey) {
    active_ = true;
    CPGameObject::Add(orderKey);
}

void CPInterface::Remove() {
    active_ = false;
    CPGameObject::Remove();
}

// An interface refused for the memory it would take has no elements nor
// picture, as one whose file cannot be read. Its texts and cursors become
// its children once it is made whole, for a child cannot be taken back.
void CPInterface::Load(const std::string& name, int32_t layer) {
    SetName(name);
    typeName_ = "CPInterface - " + name;
    SetKind(KindMesh);
    // The third argument fills the interface from its file. The fourth, Unload, empties whatever a
    // refused load left behind.
    AssetLoad::Build(
        GetInterfaceRegistry().PassLoad(), "Interface " + name,
        [&](AssetLoad&) {
            CPFileReader file(InterfaceFileName(name));
            if (plat::Failed(file.Load())) {
                LogMessage(GetLogStream(), 0, "Interface \"%s\": cannot read \"%s\"", name.c_str(),
                           file.GetPath().c_str());
            } else {
                // The length is clamped to the largest int32_t, since the reader's size is signed.
                const uint32_t size = std::min<uint32_t>(file.GetLength(), std::numeric_limits<int32_t>::max());
                Read(file.GetData(), static_cast<int32_t>(size), layer);
            }
        },
        [this] { Unload(); });
    // Children are adopted only after Build returns, so a refused load has none to take back.
    for (const CPRefPtr<CPGameObject>& child : madeChildren_) {
        AddChild(child);
    }
    ReleaseStorage(madeChildren_);
    // Runs even when nothing was read, giving an empty batch.
    UpdateBuffers();
}

// The tables go with their storage, which a refused load made as large as
// its file.
void CPInterface::Unload() {
    ReleaseStorage(windows_);
    ReleaseStorage(elements_);
    ReleaseStorage(buttons_);
    ReleaseStorage(editBoxes_);
    ReleaseStorage(texts_);
    ReleaseStorage(cursors_);
    ReleaseStorage(madeChildren_);
    cursor_ = nullptr;
    hotElement_ = nullptr;
    lightOn_ = false;
    quadBatch_->SetMaterial(nullptr);
}

void CPInterface::Read(const void* data, int32_t size, int32_t layer) {
    InterfaceFileContents contents;
    if (!ReadInterfaceFile(data, size, contents)) {
        LogMessage(GetLogStream(), 0, "Interface \"%s\": the file ends before its three header lines",
                   GetName().c_str());
        return;
    }
    // A texture without a size is only logged; reading goes on. The negated test also catches NaN.
    if (!(contents.textureWidth > 0.0f && contents.textureHeight > 0.0f)) {
        LogMessage(GetLogStream(), 0, "Interface \"%s\": texture \"%s\" has no size", GetName().c_str(),
                   contents.texture.c_str());
    }
    lightOn_ = contents.lightOn;
    if (lightOn_) {
        light_ = contents.light;
    }
    // The effect depends on the light line's smooth flag, whether or not the light is on.
    quadBatch_->SetMaterial(Material(kBaseLayer + layer, contents.effect, contents.texture));
    if (const CPScriptManager* const scripts = GetScriptManager()) {
        SetScript(scripts->FindScript(contents.script));
    }
    for (const InterfaceElementBlock& block : contents.elements) {
        switch (block.kind) {
            case InterfaceElementBlock::Window:
                AddWindowBlock(block, contents);
                break;
            case InterfaceElementBlock::Button:
                AddButtonBlock(block, contents);
                break;
            case InterfaceElementBlock::TextEdit:
                AddEditBoxBlock(block);
                break;
            case InterfaceElementBlock::Text:
                AddTextBlock(block);
                break;
        }
    }
}

void CPInterface::AddElement(const CPRefPtr<CPWindow>& element) {
    // A later element with the same name replaces the earlier one in lookup, but both stay in
    // elements_ and are drawn.
    windows_[element->GetName()] = element;
    elements_.push_back(element);
    // buttons_ keeps file order, which the keyboard selection walks.
    if (auto* const button = dynamic_cast<CPButton*>(element.Get())) {
        buttons_.emplace_back(button);
    }
}

void CPInterface::AddWindowBlock(const InterfaceElementBlock& block, const InterfaceFileContents& contents) {
    CPRefPtr<CPWindow> window(new CPWindow(this));
    LoadBlock(*window, block, contents);
    // A window named "cursor" becomes a cursor instead of an element, so it is neither batched nor
    // hit-tested.
    if (window->GetName() == kCursorName) {
        BuildCursor(*window, contents.texture);
    } else {
        AddElement(window);
    }
}

void CPInterface::AddButtonBlock(const InterfaceElementBlock& block, const InterfaceFileContents& contents) {
    CPRefPtr<CPButton> button(new CPButton(this));
    LoadBlock(*button, block, contents);
    AddElement(button);
}

void CPInterface::AddEditBoxBlock(const InterfaceElementBlock& block) {
    // An edit-box block has exactly one line, so front() is valid.
    const EditBoxLine line = ReadEditBoxLine(block.lines.front());
    const TextRecord record = MakeTextRecord(line.font, line.x, line.y, line.anchor);
    // The box lays its own text out, followed by "_".
    const CPRefPtr<CPEditBox> box(new CPEditBox(record, line.maxLength, line.text));
    editBoxes_[line.name] = box;
    // The copy in texts_ shares the box's text object, so text calls under the same name lay out
    // over the box.
    texts_[line.name] = record;
}

void CPInterface::AddTextBlock(const InterfaceElementBlock& block) {
    const TextLine line = ReadTextLine(block.lines.front());
    const TextRecord record = MakeTextRecord(line.font, line.x, line.y, line.anchor);
    texts_[line.name] = record;
    // The shown text is looked up in the game's strings by key, not taken from the file.
    LayOut(record, LocalizedString(line.key));
}

TextRecord CPInterface::MakeTextRecord(const std::string& font, float x, float y, const std::string& anchor) {
    TextRecord record;
    // Every text gets its own game object and render object. These are kept in madeChildren_ until
    // Load adopts them.
    record.object = new CPGameObject(KindMesh, "text");
    record.object->SetRenderable(new CPRenderObject(nullptr));
    record.font = font;
    record.x = x + kTextShift;
    record.y = y + kTextShift;
    // The half-pixel shift is applied before the anchor alignment.
    AlignToScreen(record.x, record.y, anchor);
    madeChildren_.push_back(record.object);
    return record;
}

void CPInterface::BuildCursor(const CPWindow& window, const std::string& texture) {
    // Each cursor window replaces cursor_ and the "cursor" entry of cursors_; madeChildren_ keeps
    // every one that was made.
    cursor_ = new CPGameObject(KindMesh, kCursorName);
    // Owned by the cursor object, so the quad follows it.
    CPRefPtr<CPRenderObject> quad(new CPRenderObject(cursor_.Get()));
    // The window's four corners and six indices are copied without its X and Y; the cursor
    // object's transform places the quad.
    quad->SetGeometry({window.GetVertices(), window.GetVertices() + 4}, {window.GetIndices(), window.GetIndices() + 6});
    quad->SetMaterial(Material(kCursorLayer, kCursorEffect, texture));
    cursor_->SetRenderable(quad);
    madeChildren_.push_back(cursor_);
    cursors_[kCursorName] = cursor_;
}

void CPInterface::UpdateBuffers() {
    std::vector<CPVertex> vertices;
    std::vector<uint16_t> indices;
    for (const CPRefPtr<CPWindow>& element : elements_) {
        if (!element->IsVisible()) {
            continue;
        }
        // The batch is capped at kMostQuadsPerBatch quads, and later visible elements are dropped
        // with a log line.
        if (vertices.size() == kMostQuadsPerBatch * 4) {
            LogMessage(GetLogStream(), 0, "Interface \"%s\" shows only its first %zu windows", GetName().c_str(),
                       kMostQuadsPerBatch);
            break;
        }
        // Indices are rebased on the quads already added. For example, the third visible quad has
        // base 8, so 0,1,2,0,2,3 becomes 8,9,10,8,10,11.
        const auto base = static_cast<uint16_t>(vertices.size());
        const CPVertex* const corners = element->GetVertices();
        for (int i = 0; i < 4; ++i) {
            CPVertex vertex = corners[i];
            // Element corners are relative to the element, so the element's position is added
            // here.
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

void CPInterface::Draw() {
    CPRender* const render = GetRender();
    if (render == nullptr || !render->GetRenderBlock()) {
        // Without a renderer or render block nothing is drawn, and the light is not added either.
        return;
    }
    if (lightOn_) {
        render->AddFrameLight(light_);
    }
    render->GetRenderBlock()->DrawObject(CPRefPtr<CPGameObject>(this));
}

void CPInterface::OnMouseMove(float x, float y) {
    // The position is stored even when the interface is not tracking, so SetCursor and
    // DeselectHotButton use the latest one.
    cursorX_ = x;
    cursorY_ = y;
    if (!TracksMouse()) {
        return;
    }
    cursor_->SetPosition(plat::gfxx::D3DXVECTOR3(x, y, 0.0f));
    cursor_->UpdateTransform();
    HoverAt(x, y);
}

void CPInterface::HoverAt(float x, float y) {
    bool changed = false;
    // The old hot element leaves first if the point is outside it. Its MouseOut result decides
    // whether a rebuild is still owed when nothing new becomes hot.
    if (hotElement_ && !hotElement_->HitTest(x, y)) {
        changed = hotElement_->MouseOut(x, y);
        hotElement_ = nullptr;
    }
    // The element latest in the file, whose quad comes last in the batch, is tested first. An
    // element that is still hot is offered MouseOver again on every move.
    for (auto element = elements_.rbegin(); element != elements_.rend(); ++element) {
        CPWindow& candidate = **element;
        if (!candidate.IsEnabled() || !candidate.IsVisible() || !candidate.HitTest(x, y)) {
            continue;
        }
        hotElement_ = *element;
        if (candidate.MouseOver(x, y)) {
            UpdateBuffers();
            return;
        }
        // A plain window never stays hot.
        hotElement_ = nullptr;
        // The first enabled, visible element hit ends the search even when it declines, so
        // elements beneath it are not reached.
        break;
    }
    if (changed) {
        UpdateBuffers();
    }
}

// The screen may have changed under a pointer at rest since it last
// moved: a new screen, a button shown or unlocked there, the selection
// taken by the keys. The press is for what lies under it now.
void CPInterface::OnMouseDown(int32_t button, float x, float y) {
    if (TracksMouse()) {
        HoverAt(x, y);
    }
    // The local reference keeps the element alive through the call even if hotElement_ is reset
    // meanwhile.
    const CPRefPtr<CPWindow> hot = hotElement_;
    if (hot && hot->MouseDown(button, x, y)) {
        UpdateBuffers();
    }
}

void CPInterface::OnMouseUp(int32_t button, float x, float y) {
    // Unlike a press, a release does not re-hover first, so it goes to whatever element is hot
    // now.
    const CPRefPtr<CPWindow> hot = hotElement_;
    if (hot && hot->MouseUp(button, x, y)) {
        UpdateBuffers();
    }
}

const CPButton* CPInterface::HotButton() const {
    // Null when the hot element is not one of this interface's buttons, or when nothing is hot.
    const auto found = std::find_if(buttons_.begin(), buttons_.end(), [this](const CPRefPtr<CPButton>& button) {
        return button.Get() == hotElement_.Get();
    });
    return found != buttons_.end() ? found->Get() : nullptr;
}

void CPInterface::SelectNextButton() {
    if (!active_ || buttons_.empty()) {
        return;
    }
    if (const CPButton* const chosen = FindSelectable(buttons_, HotButton(), true)) {
        // Selection goes through the same hover path as the mouse, so the old hot element gets
        // MouseOut. The chosen button becomes hot only if it is the latest element hit at that
        // point.
        HoverInside(*chosen);
    }
}

void CPInterface::SelectPreviousButton() {
    if (!active_ || buttons_.empty()) {
        return;
    }
    if (const CPButton* const chosen = FindSelectable(buttons_, HotButton(), false)) {
        HoverInside(*chosen);
    }
}

void CPInterface::SelectButton(const std::string& name) {
    const auto found = std::find_if(buttons_.begin(), buttons_.end(),
                                    [&](const CPRefPtr<CPButton>& button) { return button->GetName() == name; });
    // An unknown name, or an inactive interface, selects nothing.
    if (active_ && found != buttons_.end()) {
        HoverInside(**found);
    }
}

void CPInterface::HoverInside(const CPWindow& button) { HoverAt(button.GetX() + kInside, button.GetY() + kInside); }

void CPInterface::PressHotButton() { ClickHotButton(true); }

void CPInterface::ReleaseHotButton() { ClickHotButton(false); }

void CPInterface::ClickHotButton(bool press) {
    if (!active_ || HotButton() == nullptr) {
        return;
    }
    const CPRefPtr<CPWindow> hot = hotElement_;
    const float x = hot->GetX() + kInside;
    // The point lies inside the button, so a release passes HitTest and sends "button". For a
    // button at (100, 40), Enter presses and releases at (101, 41).
    const float y = hot->GetY() + kInside;
    const bool changed =
        press ? hot->MouseDown(CPButton::kLeftButton, x, y) : hot->MouseUp(CPButton::kLeftButton, x, y);
    if (changed) {
        UpdateBuffers();
    }
}

void CPInterface::SendMenuCommand(const char* command) const {
    CPScriptManager* const scripts = GetScriptManager();
    if (active_ && scripts != nullptr) {
        // The command goes to this interface's own script with an empty argument.
        scripts->SendCommandByObject(GetScript(), command, std::string());
    }
}

CPWindow* CPInterface::FindWindow(const std::string& name) const {
    const auto found = windows_.find(name);
    return found == windows_.end() ? nullptr : found->second.Get();
}

TextRecord* CPInterface::FindText(const std::string& name) {
    const auto found = texts_.find(name);
    return found == texts_.end() ? nullptr : &found->second;
}

CPEditBox* CPInterface::FindEditBox(const std::string& name) const {
    const auto found = editBoxes_.find(name);
    return found == editBoxes_.end() ? nullptr : found->second.Get();
}

void CPInterface::ShowWindow(const std::string& name, bool visible) {
    if (CPWindow* const window = FindWindow(name)) {
        window->SetVisible(visible);
    }
}

void CPInterface::SetWindowPos(const std::string& name, float x, float y) {
    if (CPWindow* const window = FindWindow(name)) {
        window->SetPosition(x, y);
    }
}

void CPInterface::SetWindowSize(const std::string& name, float w, float h) {
    if (CPWindow* const window = FindWindow(name)) {
        window->SetSize(w, h);
    }
}

bool CPInterface::GetWindowPos(const std::string& name, float& x, float& y) const {
    const CPWindow* const window = FindWindow(name);
    if (window == nullptr) {
        return false;
    }
    x = window->GetX();
    y = window->GetY();
    return true;
}

void CPInterface::SetWindowText(const std::string& name, const std::string& text) {
    if (TextRecord* const record = FindText(name)) {
        record->text = text;
        LayOut(*record, text);
    }
}

void CPInterface::SetTextPos(const std::string& name, float x, float y) {
    if (TextRecord* const record = FindText(name)) {
        // The new position is taken as given, without the half-pixel shift or anchor applied at
        // load.
        record->x = x;
        record->y = y;
        LayOut(*record, record->text);
    }
}

bool CPInterface::GetTextPos(const std::string& name, float& x, float& y) const {
    const auto found = texts_.find(name);
    if (found == texts_.end()) {
        return false;
    }
    x = found->second.x;
    y = found->second.y;
    return true;
}

void CPInterface::ShowText(const std::string& name, const std::string& font, const std::string& text) {
    if (const TextRecord* const record = FindText(name)) {
        // A copy is used, so the font change and the text are not kept in the record.
        TextRecord shown = *record;
        shown.font = font;
        LayOut(shown, text);
    }
}

std::string CPInterface::GetEditBoxText(const std::string& name) const {
    const CPEditBox* const box = FindEditBox(name);
    return box == nullptr ? std::string() : box->GetText();
}

void CPInterface::SetCursor(const std::string& name) {
    if (cursor_) {
        // The previous cursor is hidden before the switch.
        cursor_->SetVisible(false);
    }
    // An unknown name is entered without an object.
    cursor_ = cursors_[name];
    cursorName_ = name;
    if (cursor_) {
        cursor_->SetVisible(true);
        // The new cursor is placed at the last position OnMouseMove stored.
        cursor_->SetPosition(plat::gfxx::D3DXVECTOR3(cursorX_, cursorY_, 0.0f));
        cursor_->UpdateTransform();
    }
}

void CPInterface::DeselectHotButton() {
    if (HotButton() == nullptr) {
        return;
    }
    const CPRefPtr<CPWindow> hot = hotElement_;
    // The hot element is cleared before MouseOut, so hovering in response to the call starts with
    // nothing hot.
    hotElement_ = nullptr;
    if (hot->MouseOut(cursorX_, cursorY_)) {
        UpdateBuffers();
    }
}
