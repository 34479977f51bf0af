#pragma once
// The base of every widget: the layout parameters as the menu files gave them, the place in the
// widget tree, the screen rectangle, the interaction state and the flags that decide whether the
// widget is updated, drawn and hit. The menu manager walks the trees through UpdateTree,
// RenderTree, ShowWidget, HideTree and HitTestTree; each kind fills in the virtual operations.
//
// Positions and sizes are screen units (0..1 across and down from the top-left corner); layout
// files give design units, which Bake divides by the menu's scale.
#include "Foundation/Memory.h"
#include "Foundation/String.h"

#include <cstdint>
#include <vector>

namespace VQ::UI
{

// Shared by every kind and by "UI_SetState".
enum WidgetState : int
{
    kStateDisabled = 0,
    kStateNormal = 1,
    kStateMouseOver = 2,
    kStateDepressed = 3,
    kStateActive = 4,
};

// The layout keys by index; the index is where a widget keeps the parameter.
enum ParamKey : int
{
    kParamInvalid = 0,
    kParamName,
    kParamMenuScale,
    kParamDescriptor,
    kParamSliderRange,
    kParamVerticalSlider,
    kParamExecCommand,
    kParamFont,
    kParamFontSize,
    kParamFontColor,
    kParamLayer,
    kParamMaxTextLength,
    kParamHitBoxPos,
    kParamHitBoxSize,
    kParamCursorStyle,
    kParamImageFileName,
    kParamImageSrcPos,
    kParamImageSrcSize,
    kParamImageTintColor,
    kParamImageScaleStyle,
    kParamImageEdgeSize,
    kParamInitialText,
    kParamToolTip,
    kParamContext,
    kParamExecOnShow,
    kParamExecOnHide,
    kParamImageSize,
    kParamCount,
};

// The key's name as layout files write it ("HitBoxPos"); null outside 0..kParamCount-1.
const char* ParamKeyName(int key);
// The index of a key named without regard to case, among 1..kParamCount-1; kParamInvalid when
// none matches ("Invalid" itself can never be set).
int FindParamKey(const char* name);

// Cursor styles a widget asks the cursor to show over it.
enum CursorStyle : int
{
    kCursorPlain = 0,
    kCursorInteract = 1,
    kCursorText = 2,
};

// One layout parameter: its text as read, and the last form it was read in, so that a widget
// that reads the same value every step parses it once.
struct Param
{
    enum Form : int
    {
        kFormNone = 0,
        kFormInt = 1,
        kFormUnsigned = 2,
        kFormFloat = 3,
        kFormPair = 4,
        kFormBool = 6,
    };

    bool present = false;
    QF::String text;
    int form = kFormNone;
    union
    {
        std::int32_t i;
        std::uint32_t u;
        float f;
        bool b;
        float pair[2];
    } value{};
};

class ObjectBase : public QF::PoolObject
{
public:
    using Children = std::vector<ObjectBase*>;

    explicit ObjectBase(bool hitTestable);
    // The copy Clone makes: the name gains " Copy"; present parameters 2.. are copied (in their
    // parsed form where they have one); no parent, no children (each kind's Clone attaches
    // clones of the children itself).
    ObjectBase(const ObjectBase& other);
    ObjectBase& operator=(const ObjectBase&) = delete;

    // ---- the virtual operations, in this order for every kind ----
    // Deletes every child.
    virtual ~ObjectBase();
    // Inside the rectangle: the right edge outside, the bottom edge inside.
    virtual bool HitTest(const float point[2]) const;
    // Reads "Name", "HitBoxPos", "HitBoxSize" and "CursorStyle"; kinds that read more call this
    // first.
    virtual void Bake(const float menuScale[2]);
    // The design extent the widget was laid out in: the parent's, (1, 1) without a parent.
    virtual const float* MenuScale() const;
    // A new copy of the widget and its subtree, or null for kinds that cannot be copied.
    virtual ObjectBase* Clone() const;
    // Relative to the parent; moves of less than 0.0001 both ways are ignored.
    virtual void SetPosition(const float position[2]);
    virtual void SetState(int state);
    virtual void Update(float dt) = 0;
    // value: what the game manager's render was given; no widget reads it.
    virtual void Render(float value) = 0;
    // Not recursive: each kind decides which children to show (most call ShowChildren).
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Queues the "ExecCommand" line, when there is one.
    virtual void Activate();
    // The parent moved: the base relays every child out.
    virtual void Relayout();

    // ---- the tree walks ----
    // Skips disabled and hidden subtrees, and while text is being typed, subtrees without a
    // live widget. True when this widget was updated.
    bool UpdateTree(float dt, bool textEntry);
    // Hidden subtrees are skipped; disabled widgets are drawn.
    void RenderTree(float value);
    // Makes one widget visible (running its "ExecOnShow" activation) and calls its Show.
    void ShowWidget();
    // ShowWidget on every child in order.
    void ShowChildren();
    // Hides the widget (running its "ExecOnHide" activation), then its Hide, then the children.
    // A widget already hidden is left alone with its subtree.
    void HideTree();
    // The deepest visible, hit-testable widget under the point: children before the parent,
    // earlier children before later ones; null when none.
    ObjectBase* HitTestTree(const float point[2]);
    bool HasLive() const;
    // This widget or the first in its subtree (depth first, a widget before its children) whose
    // name equals name without regard to case.
    ObjectBase* FindByName(const char* name);
    // The text of the nearest "ToolTip" from here up through the parents.
    bool FindToolTip(QF::String& out) const;
    // Takes ownership.
    void AddChild(ObjectBase* child);
    // Destroys the first direct child of that name (case-insensitive); false when none.
    bool RemoveChild(const char* name);

    // ---- place and size ----
    void GetAbsolutePosition(float out[2]) const;
    // As SetPosition, but no kind's own positioning runs.
    void SetPositionXY(float x, float y);
    // Stored when either value moves by 0.0001 or more; nothing is relaid out.
    void SetSize(float w, float h);
    const float* GetPosition() const { return position_; }
    const float* GetSize() const { return size_; }

    // ---- parameters by key index ----
    bool HasParam(int key) const;
    // The text as read; empty when absent.
    const QF::String& GetParamText(int key) const;
    // Each is false when the parameter is absent (and for a pair, when it is malformed); out is
    // then left as it was, so callers preset their default.
    bool GetParamInt(int key, std::int32_t& out) const;
    bool GetParamUnsigned(int key, std::uint32_t& out, int base = 10) const;
    bool GetParamFloat(int key, float& out) const;
    bool GetParamPair(int key, float out[2]) const;
    bool GetParamBool(int key, bool& out) const;
    // Marks it present and forgets its parsed form; keys outside 1.. are ignored.
    void SetParamText(int key, const char* text);
    // What a base lends a new widget: every present parameter but "Invalid" and "Name".
    void CopyParams(const ObjectBase& from);

    // ---- fields the kinds and the menu manager read ----
    const QF::String& GetName() const { return name_; }
    void SetName(const char* name) { name_ = name; }
    ObjectBase* GetParent() const { return parent_; }
    const Children& GetChildren() const { return children_; }
    int GetState() const { return state_; }
    int GetPreviousState() const { return previousState_; }
    bool IsVisible() const { return visible_; }
    bool IsLive() const { return live_; }
    bool IsHitTestable() const { return hitTestable_; }
    // For widgets built in code over the 3D view (the tutorial's panel), which must let the pointer
    // through to the game.
    void SetHitTestable(bool hitTestable) { hitTestable_ = hitTestable; }
    int GetCursorStyle() const { return cursorStyle_; }

protected:
    // For kinds that take a widget out of the tree themselves.
    Children& MutableChildren() { return children_; }
    void SetLive(bool live) { live_ = live; }
    void SetVisible(bool visible) { visible_ = visible; }
    // Clone's helper: clones each child that can be cloned and attaches it in order.
    void CloneChildrenInto(ObjectBase& copy) const;

private:
    void StorePosition(float x, float y);

    mutable Param params_[kParamCount];
    Children children_;
    bool live_ = false;
    bool visible_ = false;
    QF::String name_{"Unbaked Object"};
    int state_ = kStateNormal;
    int previousState_ = kStateNormal;
    ObjectBase* parent_ = nullptr;
    float position_[2] = {0.0f, 0.0f};
    float size_[2] = {1.0f, 1.0f};
    int cursorStyle_ = kCursorPlain;
    bool hitTestable_;
};

} // namespace VQ::UI
