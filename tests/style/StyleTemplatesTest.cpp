// Style templates: generated names, the Normal template, ids, parents and the circular check,
// applying along chains with hand-modified properties, copying collections, blocked properties.
#include <gtest/gtest.h>

#include "style/KDStyle.h"

namespace kd {
namespace {

// Members are built in declaration order and T is bound to a collection owned by sheet, so sheet
// has to stay declared before T. Each test gets a fresh pair, which is why counters, ids and names
// start anew.
class Templates : public testing::Test {
 protected:
  TKDStyle sheet{nullptr};
  TKDStyleTemplateCollection& T = *sheet.StyleTemplates;
};

TEST_F(Templates, GeneratedNames) {
  EXPECT_EQ(T.Add()->Name(), "Style 1");
  EXPECT_EQ(T.Add()->Name(), "Style 2");
  T.Clear();
  EXPECT_EQ(T.Add()->Name(), "Style 1");  // the only one: the counter restarts
  T.Add()->SetName("Style 3");            // was generated as Style 2
  EXPECT_EQ(T.Add()->Name(), "Style 4");  // Style 3 is taken
  T.DefStyleName = "T%d (%%)";
  // The counter belongs to the collection and not to the pattern: after "Style 4" the new pattern
  // goes on with 5, although no name of the form "T1 (%)" is taken. The doubled percent sign
  // yields a single one.
  EXPECT_EQ(T.Add()->Name(), "T5 (%)");
  // Patterns are not printf formats: other conversions stand for themselves.
  T.DefStyleName = "%s%n%d";
  EXPECT_EQ(T.Add()->Name(), "%s%n6");
}

TEST_F(Templates, APatternWithoutCounterStillEnds) {
  // Without %d every attempt yields the same text, so a search that waits for a free name would
  // never end. Names may therefore repeat, and code must not rely on them to identify a template.
  T.DefStyleName = "Fixed";
  EXPECT_EQ(T.Add()->Name(), "Fixed");
  EXPECT_EQ(T.Add()->Name(), "Fixed");  // no free name exists; the loop gives up
}

TEST_F(Templates, NormalTemplateFollowsTheName) {
  TKDStyleTemplate* a = T.Add();
  TKDStyleTemplate* b = T.Add();
  EXPECT_EQ(T.NormalStyleTemplate(), nullptr);
  a->SetName("Normal");
  EXPECT_EQ(T.NormalStyleTemplate(), a);
  b->SetName("normal");  // exact case only
  EXPECT_EQ(T.NormalStyleTemplate(), a);
  // Two templates now bear the exact name, and the one that took it last counts.
  b->SetName("Normal");
  EXPECT_EQ(T.NormalStyleTemplate(), b);
  // Giving up the name may clear the Normal template only if it is this very one; otherwise
  // renaming a would wrongly take the role away from b.
  a->SetName("Other");  // a was no longer the Normal template
  EXPECT_EQ(T.NormalStyleTemplate(), b);
  b->SetName("Body");
  EXPECT_EQ(T.NormalStyleTemplate(), nullptr);
  a->SetName("Normal");
  // Deleting the Normal template has to clear the collection's reference too, or later lookups
  // would reach a destroyed object.
  T.Delete(a->Index());
  EXPECT_EQ(T.NormalStyleTemplate(), nullptr);
}

TEST_F(Templates, IdsAreUniqueAndStable) {
  TKDStyleTemplate* a = T.Add();
  TKDStyleTemplate* b = T.Add();
  const TKDStyleTemplateId ia = a->Id();
  // Generated ids are positive, which keeps them apart from the -1 that stands for no parent.
  EXPECT_GT(ia, 0);
  EXPECT_EQ(a->Id(), ia);
  EXPECT_NE(b->Id(), ia);
  EXPECT_EQ(T.IndexOfId(b->Id()), 1);
  // From here on both templates share one id, so whoever sets ids directly has to keep them
  // unique.
  b->SetIdDirect(ia);  // as read from a description: no check
  EXPECT_EQ(b->Id(), ia);
}

TEST_F(Templates, CircularParentsAreRefused) {
  TKDStyleTemplate* a = T.Add();
  TKDStyleTemplate* b = T.Add();
  TKDStyleTemplate* c = T.Add();
  a->SetParentId(b->Id());
  b->SetParentId(c->Id());
  EXPECT_EQ(a->Parent(), b);
  ASSERT_EQ(c->Children().size(), 1u);
  try {
    // The links so far run from a to b to c. Putting c under a would close the ring, and any walk
    // up the parents would then never end.
    c->SetParentId(a->Id());
    FAIL() << "no error";
  } catch (const EKeldocError& e) {
    EXPECT_STREQ(e.what(), "Circular references are not allowed");
  }
  EXPECT_EQ(c->ParentId(), -1);
  EXPECT_EQ(c->Parent(), nullptr);
  EXPECT_TRUE(a->Children().empty());
  EXPECT_THROW(a->SetParentId(a->Id()), EKeldocError);
  // A refused link does not bring back the old one: a was under b before the call and now has no
  // parent at all. A caller that wants to keep the former parent has to set it again after the
  // error.
  EXPECT_EQ(a->ParentId(), -1);
  EXPECT_TRUE(b->Children().empty());  // a left b when its parent changed
}

TEST_F(Templates, UnknownParentStaysStoredUnresolved) {
  TKDStyleTemplate* a = T.Add();
  a->SetIdDirect(4);
  T.Add()->SetIdDirect(5);
  // The ids are fixed at 4 and 5, so 6 surely names no template. The number is kept as given while
  // the pointer stays null, so ParentId and Parent must be checked separately.
  a->SetParentId(6);
  EXPECT_EQ(a->ParentId(), 6);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(T.IndexOfId(6), -1);
  // Resolving again finds nothing new, and it must not replace the unknown id by -1.
  T.UpdateParents();
  EXPECT_EQ(a->ParentId(), 6);
  EXPECT_EQ(a->Parent(), nullptr);
}

TEST_F(Templates, DestroyingAParentOrphansItsChildren) {
  TKDStyleTemplate* p = T.Add();
  // Several children matter here: if children drop out of the parent's list while that list is
  // being walked, some could be skipped, which a single child would not show.
  std::vector<TKDStyleTemplate*> kids{T.Add(), T.Add(), T.Add()};
  for (TKDStyleTemplate* k : kids) k->SetParentId(p->Id());
  EXPECT_EQ(p->Children().size(), 3u);
  T.Delete(p->Index());
  for (TKDStyleTemplate* k : kids) {
    EXPECT_EQ(k->ParentId(), -1);
    EXPECT_EQ(k->Parent(), nullptr);
  }
  // And a child leaving its parent is forgotten by it.
  TKDStyleTemplate* q = T.Add();
  kids[0]->SetParentId(q->Id());
  // The index is asked for at the moment of deletion because removing p has moved the children
  // down: kids[0] went from position 1 to 0.
  T.Delete(kids[0]->Index());
  EXPECT_TRUE(q->Children().empty());
}

TEST_F(Templates, WhileLoadingNamesAndParentsWait) {
  sheet.SetLoading(true);
  TKDStyleTemplate* a = T.Add();
  TKDStyleTemplate* b = T.Add();
  // No name is generated during loading.
  EXPECT_EQ(a->Name(), "");
  a->SetIdDirect(10);
  b->SetIdDirect(20);
  b->SetParentId(10);
  // The same parent is set twice on purpose. The list compared after loading must hold b once, so
  // a repeated request may not register the child again.
  b->SetParentId(10);
  EXPECT_EQ(b->Parent(), nullptr);
  TKDStyleTemplate* c = T.Add();
  c->SetParentId(99);  // names no template: stays unresolved
  // Loaded ends the loading state and resolves the stored parent ids, which by then can refer to
  // templates added in any order.
  sheet.Loaded();
  EXPECT_FALSE(sheet.ComponentState().Contains(csLoading));
  EXPECT_EQ(b->Parent(), a);
  EXPECT_EQ(a->Children(), std::vector<TKDStyleTemplate*>{b});
  EXPECT_EQ(c->Parent(), nullptr);
  EXPECT_EQ(c->ParentId(), 99);
}

TEST_F(Templates, BlockedBaseProperties) {
  TKDStyleTemplate* t = T.Add();
  for (TCustomKDInfo* part :
       {static_cast<TCustomKDInfo*>(&t->TextStyle()), static_cast<TCustomKDInfo*>(&t->ParaStyle()),
        static_cast<TCustomKDInfo*>(&t->ListStyle())}) {
    EXPECT_FALSE(part->PublishesBaseProperties());
    // Lambdas without captures convert to plain function pointers, so the four setters can be run
    // against each of the three parts, giving twelve refusals in all.
    for (auto write : std::initializer_list<void (*)(TCustomKDInfo&)>{
             [](TCustomKDInfo& p) { p.SetBaseStyleNo(1); },
             [](TCustomKDInfo& p) { p.SetStyleName("x"); },
             [](TCustomKDInfo& p) { p.SetStandard(false); },
             [](TCustomKDInfo& p) { p.SetStyleTemplateId(3); }}) {
      try {
        write(*part);
        ADD_FAILURE() << "no error";
      } catch (const EKeldocError& e) {
        EXPECT_STREQ(e.what(), "This property is not valid here");
      }
    }
    EXPECT_EQ(part->GetOwner(), t);
  }
  // The same class without a template as its owner accepts the setter, so the refusal depends on
  // where the object lives and not on its type.
  TFontInfo plain(nullptr);
  plain.SetStyleName("fine");
  EXPECT_EQ(plain.StyleName, "fine");
}

TEST_F(Templates, ApplyingKeepsHandModifiedProperties) {
  // Text style 0 supplies what the template leaves open as long as there is no Normal template.
  TFontInfo& base = *sheet.TextStyles->Items(0);
  base.FontName = "Base Face";
  base.Size = 11;
  TKDStyleTemplate* t = T.Add();
  t->TextStyle().Color = clRed;
  t->TextStyle().Style = {fsBold};
  t->TextStyle().Size = 40;  // not valid in the template: never applied
  t->ValidTextProperties = {kdfiColor, kdfiBold};

  TFontInfo s(nullptr);
  s.Color = clBlue;
  s.Size = 20;
  s.FontName = "Mine";
  s.Style = {fsItalic};
  s.ModifiedProperties = {kdfiColor};
  t->ApplyToTextStyle(s, nullptr, false);
  EXPECT_EQ(s.Color, clBlue);               // modified by hand: kept
  EXPECT_EQ(s.Style, TFontStyles{fsBold});  // bold from the template, italic from 0
  EXPECT_EQ(s.Size, 11);                    // from text style 0
  EXPECT_EQ(s.FontName, "Base Face");
  EXPECT_EQ(s.ModifiedProperties, TKDFontInfoProperties{kdfiColor});
  EXPECT_EQ(s.StyleTemplateId, -1);  // not reset: the link is not recorded

  // With a Normal template, the rest comes from its chain instead.
  TKDStyleTemplate* normal = T.Add();
  normal->SetName("Normal");
  normal->TextStyle().Size = 8;
  normal->ValidTextProperties = {kdfiSize};
  s.Size = 20;
  s.FontName = "Mine";
  t->ApplyToTextStyle(s, nullptr, false);
  EXPECT_EQ(s.Size, 8);
  // Once a Normal template exists, text style 0 is no longer consulted; otherwise the name would
  // have become "Base Face" again.
  EXPECT_EQ(s.FontName, "Mine");  // defined by no chain: left alone

  // Resetting applies everything and records the template.
  t->ApplyToTextStyle(s, nullptr, true);
  // The colour had survived two calls as blue because it was marked as modified. A reset ignores
  // that mark and clears it.
  EXPECT_EQ(s.Color, clRed);
  EXPECT_TRUE(s.ModifiedProperties.Empty());
  EXPECT_EQ(s.StyleTemplateId, t->Id());
}

TEST_F(Templates, OwnDefinitionsWinOverTheParents) {
  TKDStyleTemplate* parent = T.Add();
  TKDStyleTemplate* child = T.Add();
  parent->TextStyle().Color = clGreen;
  parent->TextStyle().Size = 30;
  parent->ValidTextProperties = {kdfiColor, kdfiSize};
  child->TextStyle().Color = clMaroon;
  child->ValidTextProperties = {kdfiColor};
  child->SetParentId(parent->Id());
  TFontInfo s(nullptr);
  s.Assign(*child);  // a template source applies itself, resetting
  EXPECT_EQ(s.Color, clMaroon);
  // The child does not define the size, so the walk goes on to the parent and finds 30, while the
  // parent's green is passed over because the child has already settled the colour.
  EXPECT_EQ(s.Size, 30);
  EXPECT_EQ(s.StyleTemplateId, child->Id());
}

TEST_F(Templates, TheParagraphTemplateFillsTextProperties) {
  TKDStyleTemplate* text = T.Add();
  TKDStyleTemplate* para = T.Add();
  text->TextStyle().Color = clRed;
  text->ValidTextProperties = {kdfiColor};
  para->TextStyle().Size = 17;
  para->TextStyle().Color = clLime;
  para->ValidTextProperties = {kdfiSize, kdfiColor};
  TParaInfo p(nullptr);
  p.StyleTemplateId = para->Id();
  TFontInfo s(nullptr);
  // The text template goes first and the paragraph's template, reached through the id stored in p,
  // fills only what is left. Both define a colour, so red wins over lime, and 17 comes from the
  // paragraph side.
  text->ApplyToTextStyle(s, &p, true);
  EXPECT_EQ(s.Color, clRed);
  EXPECT_EQ(s.Size, 17);
}

TEST_F(Templates, ApplyingToParagraphStyles) {
  TParaInfo& base = *sheet.ParaStyles->Items(0);
  base.SpaceAfter = 6;
  TKDStyleTemplate* t = T.Add();
  t->ParaStyle().LeftIndent = 20;
  t->ParaStyle().Options = {kdpaoNoWrap};
  t->ParaStyle().Tabs->Add(50);
  // Paragraph properties are spread over two sets, and a value counts only if its flag is in the
  // right one: the indent in the first, wrapping and tabs in the second.
  t->ValidParaProperties1 = {kdpiLeftIndent};
  t->ValidParaProperties2 = {kdpiNoWrap, kdpiTabs};
  TParaInfo p(nullptr);
  p.SpaceAfter = 1;
  p.LeftIndent = 3;
  p.ModifiedProperties1 = {kdpiLeftIndent};
  p.ModifiedProperties2 = {kdpiBiDiMode};
  t->ApplyToParaStyle(p, false);
  EXPECT_EQ(p.LeftIndent, 3);
  EXPECT_TRUE(p.Options.Contains(kdpaoNoWrap));
  EXPECT_EQ(p.Tabs->Count(), 1);
  EXPECT_EQ(p.SpaceAfter, 6);  // from paragraph style 0
  p.Assign(*t);                // template source: reset
  EXPECT_EQ(p.LeftIndent, 20);
  EXPECT_TRUE(p.ModifiedProperties1.Empty());
  // A reset empties the marks for hand-made changes, yet the one for the reading direction
  // outlives it.
  EXPECT_EQ(p.ModifiedProperties2, TKDParaInfoProperties2{kdpiBiDiMode});
  EXPECT_EQ(p.StyleTemplateId, t->Id());
  TPen pen;
  // A class that knows nothing of templates must fail loudly instead of ignoring the source.
  EXPECT_THROW(pen.Assign(*t), EConvertError);
}

TEST_F(Templates, CopyingCollections) {
  TKDStyleTemplate* a = T.Add();
  TKDStyleTemplate* b = T.Add();
  a->SetName("Normal");
  b->SetName("Child");
  b->ValidTextProperties = {kdfiItalic};
  b->SetParentId(a->Id());

  TKDStyle other(nullptr);
  TKDStyleTemplateCollection& copy = *other.StyleTemplates;
  // The copies get ids of their own, so the source's parent ids would mean nothing here. The
  // parent's position is carried over instead: item 1 is under item 0 in both collections.
  copy.Assign(T);  // new ids, parents by position
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(1)->Name(), "Child");
  EXPECT_EQ(copy.Items(1)->ValidTextProperties, TKDFontInfoProperties{kdfiItalic});
  EXPECT_EQ(copy.Items(1)->Parent(), copy.Items(0));
  EXPECT_EQ(copy.NormalStyleTemplate(), copy.Items(0));

  copy.AssignTemplates(T, true);
  EXPECT_EQ(copy.Items(0)->Id(), a->Id());
  EXPECT_EQ(copy.Items(1)->ParentId(), a->Id());
  EXPECT_EQ(copy.Items(1)->Parent(), copy.Items(0));
  // Copying onto itself has to stop before the target is emptied, since that would destroy the
  // source as well.
  copy.AssignTemplates(copy, true);  // itself: nothing
  EXPECT_EQ(copy.Count(), 2);

  // Within one collection a copy takes the parent id too.
  TKDStyleTemplate* c = T.Add();
  // Source and target share one set of ids, so the parent id keeps its meaning and can be taken
  // over as it is.
  c->Assign(*b);
  EXPECT_EQ(c->Parent(), a);
}

}  // namespace
}  // namespace kd
