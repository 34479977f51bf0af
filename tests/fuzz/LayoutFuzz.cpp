// Menu and descriptor files: any text reads to its end or to one of the reader's limits, makes no
// more objects than a file may, and what it makes can be shown, stepped, drawn and hidden.
#include "FuzzSupport.h"

#include "Game/UI/Header.h"
#include "Game/UI/LayoutFile.h"
#include "Game/UI/MenuMgr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace
{

std::size_t CountTree(const VQ::UI::ObjectBase& object)
{
    std::size_t n = 1;
    for (const VQ::UI::ObjectBase* child : object.GetChildren())
        n += CountTree(*child);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static VQ::UI::MenuMgr* menus = VQ::UI::MenuMgr::AddRef();
    FUZZ_REQUIRE(menus != nullptr);

    std::unique_ptr<VQ::UI::LayoutFile> file =
        VQ::UI::LayoutFile::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<VQ::UI::Header> header(menus->ReadHeader(*file));
    if (!header)
        return 0;
    const float* scale = header->MenuScale();
    const float menuScale[2] = {scale[0], scale[1]};
    std::size_t made = 1;
    while (VQ::UI::ObjectBase* object = menus->ReadObject(*file, menuScale))
    {
        header->AddChild(object);
        made += CountTree(*object);
        FUZZ_REQUIRE(made <= VQ::UI::LayoutFile::kMaxObjects);
    }
    header->ShowWidget();
    header->UpdateTree(0.1f, false);
    header->RenderTree(0.0f);
    const float point[2] = {0.5f, 0.5f};
    header->HitTestTree(point);
    header->HideTree();
    return 0;
}
