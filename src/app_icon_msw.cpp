#include "app_icon.h"

wxIconBundle pelvaroIcons()
{
    // A Windows program carries its icon in its resources (pelvaro.rc), in
    // every size Windows asks for; that toolkit build reads no PNG.
    return wxIconBundle("pelvaro", nullptr);
}
