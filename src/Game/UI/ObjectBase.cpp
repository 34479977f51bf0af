/*
 * Keeps each widget's parameters as text and turns them into fields and typed values on demand.
 * Bake derives name, rectangle and cursor style from that text, and the getters parse a value at
 * its first read and keep the result beside the text. A parent owns its children through raw
 * pointers, and the walks for updating, drawing, showing, hiding and hit testing pass down that
 * tree, calling the virtual operations of each kind. Positions are stored relative to the parent
 * and summed up the parent chain when needed. Bake has to run before name and rectangle reflect
 * the parameters.
 */
#include "Game/UI/ObjectBase.h"

#include "Application/CommandMgr.h"
#include "Game/UI/TextMatch.h"
#include "Platform/System/Text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace VQ::UI
{

namespace
{

constexpr float kMoveEpsilon = 0.0001f;
// MenuScale returns a pointer to this, so it must outlive the call.
const float kUnitScale[2] = {1.0f, 1.0f};

// Indexed by ParamKey, so the order must match that enum. Too few names would leave null entries
// at the end, which FindParamKey would then compare against.
const char* const kParamKeyNames[kParamCount] = {
    "Invalid",        "Name",          "MenuScale",    "Descriptor",     "SliderRange",
    "VerticalSlider", "ExecCommand",   "Font",         "FontSize",       "FontColor",
    "Layer",          "MaxTextLength", "HitBoxPos",    "HitBoxSize",     "CursorStyle",
    "ImageFileName",  "ImageSrcPos",   "ImageSrcSize", "ImageTintColor", "ImageScaleStyle",
    "ImageEdgeSize",  "InitialText",   "ToolTip",      "Context",        "ExecOnShow",
    "ExecOnHide",     "ImageSize",
};

bool Valid(int key)
{
    return key >= 0 && key < kParamCount;
}

// A pair is "(x, y)": the first number right after the first "(", the second right after the
// first "," that follows it; what comes after is ignored.
bool ParsePair(const char* text, float out[2])
{
    const char* open = std::strchr(text, '(');
    if (open == nullptr)
        return false;
    char* end = nullptr;
    const double x = plat::ParseDoubleC(open + 1, &end);
    const char* comma = std::strchr(end, ',');
    if (comma == nullptr)
        return false;
    const double y = plat::ParseDoubleC(comma + 1, nullptr);
    // Written only once both delimiters are found, so a failed parse leaves the caller's values
    // alone.
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    return true;
}

// atoi's reading, without its undefined overflow: out-of-range values stop at the int limits.
std::int32_t ParseInt(const char* text)
{
    errno = 0;
    const long v = std::strtol(text, nullptr, 10);
    // These tests matter where long is 64 bits wide; where it is 32, strtol has already stopped at
    // the same limits.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(v);
}

// strtoul's reading with a 32-bit unsigned long, as the files were written for: too large a value
// gives the largest, and a minus sign negates within 32 bits.
std::uint32_t ParseUnsigned(const char* text, int base)
{
    // Blanks and sign are taken off by hand so that the range check below sees the bare magnitude,
    // whatever the width of the platform's long.
    const char* at = text;
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\v' || *at == '\f')
        ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    if (*at == '-' || *at == '+')
        return 0; // a second sign: no number
    errno = 0;
    const unsigned long long magnitude = std::strtoull(at, nullptr, base);
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    const auto value = static_cast<std::uint32_t>(magnitude);
    // The subtraction wraps: "-1" has magnitude 1 and gives 0xFFFFFFFF.
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

} // namespace

const char* ParamKeyName(int key)
{
    return Valid(key) ? kParamKeyNames[key] : nullptr;
}

int FindParamKey(const char* name)
{
    if (name == nullptr)
        return kParamInvalid;
    for (int key = 1; key < kParamCount; ++key)
    {
        if (plat::EqualNoCase(name, kParamKeyNames[key]))
            return key;
    }
    return kParamInvalid;
}

ObjectBase::ObjectBase(bool hitTestable) : hitTestable_(hitTestable) {}

ObjectBase::ObjectBase(const ObjectBase& other)
    : QF::PoolObject(), live_(other.live_), visible_(other.visible_), state_(other.state_),
      previousState_(other.previousState_), cursorStyle_(other.cursorStyle_), hitTestable_(other.hitTestable_)
{
    name_ = other.name_;
    // Held as an array so that sizeof gives its length; the 1 taken off is the terminating zero.
    const char copySuffix[] = " Copy";
    name_.Append(copySuffix, sizeof copySuffix - 1);
    // The "Name" parameter is not among those copied, so baking the copy again would replace the
    // suffixed name with "Unnamed Object".
    CopyParams(other);
    position_[0] = other.position_[0];
    position_[1] = other.position_[1];
    size_[0] = other.size_[0];
    size_[1] = other.size_[1];
}

ObjectBase::~ObjectBase()
{
    // Each child deletes its own children in turn, so the whole subtree goes. The derived part of
    // this widget is already gone here, so virtual calls a child makes on its parent reach the
    // base versions.
    for (ObjectBase* child : children_)
        delete child;
    children_.clear();
}

bool ObjectBase::HitTest(const float point[2]) const
{
    float at[2];
    GetAbsolutePosition(at);
    // Leaving out the right edge keeps side-by-side widgets from both claiming the shared line: at
    // 0.25 with width 0.25, 0.25 hits and 0.5 misses.
    return at[0] <= point[0] && point[0] < at[0] + size_[0] && at[1] <= point[1] &&
           point[1] <= at[1] + size_[1];
}

void ObjectBase::Bake(const float menuScale[2])
{
    name_ = HasParam(kParamName) ? GetParamText(kParamName) : QF::String("Unnamed Object");

    float pair[2];
    if (GetParamPair(kParamHitBoxPos, pair))
    {
        // With a menu scale of (800, 600), "(400, 150)" becomes (0.5, 0.25). Neither scale
        // component may be zero. The fields are written directly, so baking does not relay the
        // children out.
        position_[0] = pair[0] / menuScale[0];
        position_[1] = pair[1] / menuScale[1];
    }
    else
    {
        position_[0] = 0.0f;
        position_[1] = 0.0f;
    }
    if (GetParamPair(kParamHitBoxSize, pair))
    {
        size_[0] = pair[0] / menuScale[0];
        size_[1] = pair[1] / menuScale[1];
    }
    else
    {
        // A missing or malformed size means one full screen extent, already in screen units and
        // therefore not divided.
        size_[0] = 1.0f;
        size_[1] = 1.0f;
    }

    cursorStyle_ = kCursorPlain;
    if (HasParam(kParamCursorStyle))
    {
        const std::string_view words = View(GetParamText(kParamCursorStyle));
        if (ContainsNoCase(words, "Interact"))
            cursorStyle_ = kCursorInteract;
        // Tested second and without an else, so "Text" wins when both words occur.
        if (ContainsNoCase(words, "Text"))
            cursorStyle_ = kCursorText;
    }
}

const float* ObjectBase::MenuScale() const
{
    // The call is virtual at each step, so the climb ends at the nearest ancestor whose kind
    // answers with a scale of its own.
    return parent_ != nullptr ? parent_->MenuScale() : kUnitScale;
}

ObjectBase* ObjectBase::Clone() const
{
    return nullptr;
}

void ObjectBase::SetPosition(const float position[2])
{
    StorePosition(position[0], position[1]);
}

void ObjectBase::SetPositionXY(float x, float y)
{
    StorePosition(x, y);
}

void ObjectBase::StorePosition(float x, float y)
{
    // The comparison is with the stored place, so small steps towards absolute targets do add up:
    // from 0.5, a target of 0.50006 is ignored but 0.50012 is stored. A caller that adds such
    // steps to GetPosition would never move.
    if (std::fabs(x - position_[0]) < kMoveEpsilon && std::fabs(y - position_[1]) < kMoveEpsilon)
        return;
    position_[0] = x;
    position_[1] = y;
    // Children keep their relative positions, but whatever they derived from the absolute one is
    // now stale. An override of Relayout that does not call the base stops the notice from
    // reaching its own children.
    for (ObjectBase* child : children_)
        child->Relayout();
}

void ObjectBase::SetSize(float w, float h)
{
    if (std::fabs(w - size_[0]) < kMoveEpsilon && std::fabs(h - size_[1]) < kMoveEpsilon)
        return;
    size_[0] = w;
    size_[1] = h;
}

void ObjectBase::SetState(int state)
{
    // Returning here keeps previousState_ meaningful: setting mouse-over twice after normal still
    // leaves normal as the previous state.
    if (state == state_)
        return;
    previousState_ = state_;
    state_ = state;
}

void ObjectBase::Activate()
{
    if (!HasParam(kParamExecCommand))
        return;
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->QueueCommand(GetParamText(kParamExecCommand));
}

void ObjectBase::Relayout()
{
    for (ObjectBase* child : children_)
        child->Relayout();
}

bool ObjectBase::UpdateTree(float dt, bool textEntry)
{
    if (state_ == kStateDisabled || !visible_)
        return false;
    // HasLive looks through the whole subtree, so a parent that is not live is still updated when
    // it holds a live descendant, while its other branches are skipped.
    if (textEntry && !HasLive())
        return false;
    Update(dt);
    // By index: an update may add children (a list filling itself), never remove them.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->UpdateTree(dt, textEntry);
    return true;
}

void ObjectBase::RenderTree(float value)
{
    if (!visible_)
        return;
    Render(value);
    // Iterates directly, so Render must not add or remove children of this widget. Parents are
    // rendered before their children.
    for (ObjectBase* child : children_)
        child->RenderTree(value);
}

void ObjectBase::ShowWidget()
{
    if (visible_)
        return;
    // Set before Activate and Show run, so both see the widget as visible and a nested ShowWidget
    // on it returns at once.
    visible_ = true;
    bool execOnShow = false;
    // Activate is virtual, so a kind that overrides it also decides what "ExecOnShow" does.
    if (GetParamBool(kParamExecOnShow, execOnShow) && execOnShow)
        Activate();
    Show();
}

void ObjectBase::ShowChildren()
{
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->ShowWidget();
}

void ObjectBase::HideTree()
{
    if (!visible_)
        return;
    // Cleared first, so a nested HideTree on this widget returns at once. The parent's command is
    // therefore queued ahead of those of its children.
    visible_ = false;
    bool execOnHide = false;
    if (GetParamBool(kParamExecOnHide, execOnHide) && execOnHide)
        Activate();
    Hide();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->HideTree();
}

ObjectBase* ObjectBase::HitTestTree(const float point[2])
{
    if (!visible_ || !hitTestable_)
        return nullptr;
    // The children are asked before this widget's own rectangle is tested, so a child that reaches
    // outside its parent can still be hit. A widget that is not hit-testable shuts out its whole
    // subtree.
    for (ObjectBase* child : children_)
    {
        if (ObjectBase* hit = child->HitTestTree(point))
            return hit;
    }
    return HitTest(point) ? this : nullptr;
}

bool ObjectBase::HasLive() const
{
    if (live_)
        return true;
    for (const ObjectBase* child : children_)
    {
        if (child->HasLive())
            return true;
    }
    return false;
}

ObjectBase* ObjectBase::FindByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Visibility and state play no part, so hidden and disabled widgets are found too.
    if (plat::EqualNoCase(View(name_), name))
        return this;
    for (ObjectBase* child : children_)
    {
        if (ObjectBase* found = child->FindByName(name))
            return found;
    }
    return nullptr;
}

bool ObjectBase::FindToolTip(QF::String& out) const
{
    for (const ObjectBase* at = this; at != nullptr; at = at->parent_)
    {
        // Presence decides, not content: an empty "ToolTip" ends the climb and returns true with
        // empty text, which hides a parent's tip.
        if (at->HasParam(kParamToolTip))
        {
            out = at->GetParamText(kParamToolTip);
            return true;
        }
    }
    return false;
}

void ObjectBase::AddChild(ObjectBase* child)
{
    if (child == nullptr)
        return;
    // The child must not already belong to another parent: it is not detached from the old list,
    // and both destructors would delete it.
    child->parent_ = this;
    children_.push_back(child);
}

bool ObjectBase::RemoveChild(const char* name)
{
    if (name == nullptr)
        return false;
    for (auto it = children_.begin(); it != children_.end(); ++it)
    {
        if (plat::EqualNoCase(View((*it)->name_), name))
        {
            // Kept in a local because the erase invalidates the iterator.
            ObjectBase* child = *it;
            // Out of the list first: the child's destructor may look at its old parent.
            children_.erase(it);
            delete child;
            return true;
        }
    }
    return false;
}

void ObjectBase::GetAbsolutePosition(float out[2]) const
{
    out[0] = position_[0];
    out[1] = position_[1];
    // Summed afresh at each call, so moving a parent needs no change to the stored positions below
    // it: 0.05 inside 0.2 inside 0.1 gives 0.35.
    for (const ObjectBase* at = parent_; at != nullptr; at = at->parent_)
    {
        out[0] += at->position_[0];
        out[1] += at->position_[1];
    }
}

void ObjectBase::CloneChildrenInto(ObjectBase& copy) const
{
    for (const ObjectBase* child : children_)
    {
        // A child whose kind returns null is left out of the copy together with everything beneath
        // it.
        if (ObjectBase* clone = child->Clone())
            copy.AddChild(clone);
    }
}

// ---- parameters ----

bool ObjectBase::HasParam(int key) const
{
    return Valid(key) && params_[key].present;
}

const QF::String& ObjectBase::GetParamText(int key) const
{
    // Static because a reference is returned. For valid keys the reference is to the widget's own
    // text and changes with SetParamText.
    static const QF::String kEmpty;
    return Valid(key) ? params_[key].text : kEmpty;
}

bool ObjectBase::GetParamInt(int key, std::int32_t& out) const
{
    if (!HasParam(key))
        return false;
    Param& p = params_[key];
    // One union holds the last parsed form, so reading "12" as an integer and then as a float
    // parses the text again. The parameters are mutable for this reason: even const getters write
    // to them.
    if (p.form != Param::kFormInt)
    {
        p.value.i = ParseInt(p.text.CStr());
        p.form = Param::kFormInt;
    }
    out = p.value.i;
    return true;
}

bool ObjectBase::GetParamUnsigned(int key, std::uint32_t& out, int base) const
{
    if (!HasParam(key))
        return false;
    Param& p = params_[key];
    // The form does not record the base, so readers of one key must agree on it: "10" first read
    // in base 16 stays 16 for later unsigned reads.
    if (p.form != Param::kFormUnsigned)
    {
        p.value.u = ParseUnsigned(p.text.CStr(), base);
        p.form = Param::kFormUnsigned;
    }
    out = p.value.u;
    return true;
}

bool ObjectBase::GetParamFloat(int key, float& out) const
{
    if (!HasParam(key))
        return false;
    Param& p = params_[key];
    if (p.form != Param::kFormFloat)
    {
        p.value.f = static_cast<float>(plat::ParseDoubleC(p.text.CStr(), nullptr));
        p.form = Param::kFormFloat;
    }
    out = p.value.f;
    return true;
}

bool ObjectBase::GetParamPair(int key, float out[2]) const
{
    if (!HasParam(key))
        return false;
    Param& p = params_[key];
    if (p.form != Param::kFormPair)
    {
        float pair[2];
        // Parsed into a local first, so on failure the value cached in another form stays intact.
        // The failure itself is not remembered, and the next read parses again.
        if (!ParsePair(p.text.CStr(), pair))
            return false;
        p.value.pair[0] = pair[0];
        p.value.pair[1] = pair[1];
        p.form = Param::kFormPair;
    }
    out[0] = p.value.pair[0];
    out[1] = p.value.pair[1];
    return true;
}

bool ObjectBase::GetParamBool(int key, bool& out) const
{
    if (!HasParam(key))
        return false;
    Param& p = params_[key];
    if (p.form != Param::kFormBool)
    {
        // "true" anywhere in the text counts, in any case; other text, "1" included, reads as
        // false while the call still returns true.
        p.value.b = ContainsNoCase(View(p.text), "true");
        p.form = Param::kFormBool;
    }
    out = p.value.b;
    return true;
}

void ObjectBase::SetParamText(int key, const char* text)
{
    if (key <= kParamInvalid || key >= kParamCount)
        return;
    Param& p = params_[key];
    // Null text is stored as empty but present, so HasParam turns true. Fields that Bake derived,
    // such as name and position, stay unchanged until the next Bake.
    p.present = true;
    p.text = text != nullptr ? text : "";
    p.form = Param::kFormNone;
}

void ObjectBase::CopyParams(const ObjectBase& from)
{
    for (int key = kParamMenuScale; key < kParamCount; ++key)
    {
        const Param& source = from.params_[key];
        if (!source.present)
            continue;
        // The text comes along with the parsed form, so the copy can still be read in another
        // form than the base was.
        params_[key] = source;
    }
}

} // namespace VQ::UI
