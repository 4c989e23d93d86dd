// Every property's stored default is the value a new object has: otherwise a property equal to
// its default is left out when writing and reads back as the new object's value (a viewer of
// Width 0 read back 100 wide). Walks the registered properties of new objects of every stored
// class, nested objects included.
#include <gtest/gtest.h>

#include <string>

#include "control/Keldoc.h"
#include "control/KeldocStream.h"
#include "platform/KDStream.h"
#include "style/KDStyle.h"

namespace kd {
namespace {

void ExpectDefaultsOf(TPersistent& object, const std::string& path) {
  for (const TKDPropInfo* p : StreamRegistry().Properties(object.ClassName())) {
    const std::string where = path + "." + p->Name;
    if (p->Stored) continue;  // written by its own rule
    if (p->GetInt && p->DefaultInt) {
      EXPECT_EQ(p->GetInt(object), *p->DefaultInt) << where;
    }
    if (p->GetString && p->DefaultString) {
      EXPECT_EQ(p->GetString(object), *p->DefaultString) << where;
    }
    if (p->Kind == pkObject && p->GetObject && !p->HasObject) {
      if (TPersistent* sub = p->GetObject(object)) ExpectDefaultsOf(*sub, where);
    }
  }
}

TEST(StoredDefaults, AreTheValuesOfNewObjects) {
  RegisterKeldocStreamClasses();
  TKeldoc viewer(nullptr);
  ExpectDefaultsOf(viewer, "TKeldoc");
  TKDStyle sheet(nullptr);
  ExpectDefaultsOf(sheet, "TKDStyle");
  // New items of the sheet's collections (not the default styles the sheet starts with).
  ExpectDefaultsOf(*sheet.TextStyles->Add(), "TFontInfo");
  TParaInfo& para = *sheet.ParaStyles->Add();
  ExpectDefaultsOf(para, "TParaInfo");
  ExpectDefaultsOf(*para.Tabs->Add(), "TKDTabInfo");
  TKDListInfo& list = *sheet.ListStyles->Add();
  ExpectDefaultsOf(list, "TKDListInfo");
  ExpectDefaultsOf(*list.Levels->Add(), "TKDListLevel");
}

TEST(StoredDefaults, AViewerOfNoSizeReadsBackAsWritten) {
  RegisterKeldocStreamClasses();
  TKeldoc viewer(nullptr);
  viewer.SetName("Keldoc1");
  viewer.SetBounds(0, 0, 0, 0);
  const std::string text = WriteComponent(viewer);
  TKeldoc copy(nullptr);
  copy.SetName("Keldoc1");
  ReadComponentInto(text, copy);
  EXPECT_EQ(copy.Width(), 0) << text;
  EXPECT_EQ(copy.Height(), 0) << text;
  EXPECT_EQ(WriteComponent(copy), text);
}

}  // namespace
}  // namespace kd
