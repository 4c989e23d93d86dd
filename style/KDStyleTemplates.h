// Style templates: named, inheritable sets of text and paragraph properties, applied to text
// and paragraph styles while keeping the properties changed by hand.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "style/KDListStyle.h"
#include "style/KDParaStyle.h"
#include "style/KDTextStyle.h"

namespace kd {

class TKDStyleTemplate;
class TKDStyleTemplateCollection;

using TKDStyleTemplateName = std::string;

// The style parts of a template: owned by the template; the four base properties are blocked
// (their writers raise EKeldocError "This property is not valid here").
class TKDSTFontInfo : public TCustomKDFontInfo {
 public:
  explicit TKDSTFontInfo(TKDStyleTemplate* owner);
  const char* ClassName() const override { return "TKDSTFontInfo"; }
  TPersistent* GetOwner() const override;
  bool PublishesBaseProperties() const override { return false; }
  void SetBaseStyleNo(int32_t) override;
  void SetStyleName(const std::string&) override;
  void SetStandard(bool) override;
  void SetStyleTemplateId(TKDStyleTemplateId) override;

 private:
  TKDStyleTemplate* owner_;
};

class TKDSTParaInfo : public TCustomKDParaInfo {
 public:
  explicit TKDSTParaInfo(TKDStyleTemplate* owner);
  const char* ClassName() const override { return "TKDSTParaInfo"; }
  TPersistent* GetOwner() const override;
  bool PublishesBaseProperties() const override { return false; }
  void SetBaseStyleNo(int32_t) override;
  void SetStyleName(const std::string&) override;
  void SetStandard(bool) override;
  void SetStyleTemplateId(TKDStyleTemplateId) override;

 private:
  TKDStyleTemplate* owner_;
};

class TKDSTListInfo : public TKDListInfo {
 public:
  explicit TKDSTListInfo(TKDStyleTemplate* owner);
  const char* ClassName() const override { return "TKDSTListInfo"; }
  TPersistent* GetOwner() const override;
  bool PublishesBaseProperties() const override { return false; }
  void SetBaseStyleNo(int32_t) override;
  void SetStyleName(const std::string&) override;
  void SetStandard(bool) override;
  void SetStyleTemplateId(TKDStyleTemplateId) override;

 private:
  TKDStyleTemplate* owner_;
};

class TKDStyleTemplate : public TCollectionItem {
 public:
  static constexpr TKDStyleTemplateId DefParentId = -1;
  static constexpr const char* NormalName = "Normal";

  explicit TKDStyleTemplate(TCollection* collection);
  ~TKDStyleTemplate() override;
  const char* ClassName() const override { return "TKDStyleTemplate"; }
  // From another template: the text and paragraph parts, Name, the valid-property sets, and
  // ParentId only when both are in the same collection. Not the list part nor the Id.
  void Assign(const TPersistent& source) override;
  std::string DisplayName() const override { return name_; }

  const TKDStyleTemplateName& Name() const { return name_; }
  void SetName(const TKDStyleTemplateName& Value);
  // Unique within the collection; generated on first read while not positive.
  TKDStyleTemplateId Id() const;
  // "IDProp" on reading: stored directly, without the uniqueness check.
  void SetIdDirect(TKDStyleTemplateId Value);
  TKDStyleTemplateId ParentId() const { return parentId_; }
  // Raises EKeldocError "Circular references are not allowed" (leaving ParentId -1) when the
  // new parent would make this template its own ancestor.
  void SetParentId(TKDStyleTemplateId Value);

  TKDSTFontInfo& TextStyle() const { return *textStyle_; }
  void SetTextStyle(const TCustomKDFontInfo& Value) { textStyle_->Assign(Value); }
  TKDSTParaInfo& ParaStyle() const { return *paraStyle_; }
  void SetParaStyle(const TCustomKDParaInfo& Value) { paraStyle_->Assign(Value); }
  TKDSTListInfo& ListStyle() const { return *listStyle_; }

  TKDFontInfoProperties ValidTextProperties;
  TKDParaInfoProperties1 ValidParaProperties1;
  TKDParaInfoProperties2 ValidParaProperties2;
  TKDParaInfoProperties ValidParaProperties() const {
    return JoinParaProperties(ValidParaProperties1, ValidParaProperties2);
  }

  // The resolved parent (or null) and the templates whose parent this is.
  TKDStyleTemplate* Parent() const { return parent_; }
  const std::vector<TKDStyleTemplate*>& Children() const { return children_; }
  TKDStyleTemplateCollection* Templates() const;

  void ApplyToTextStyle(TCustomKDFontInfo& TextStyle, const TCustomKDParaInfo* ParaStyle,
                        bool ResetModified) const;
  void ApplyToParaStyle(TCustomKDParaInfo& ParaStyle, bool ResetModified) const;

 protected:
  // A text style target: ApplyToTextStyle(no paragraph style, reset); a paragraph style target:
  // ApplyToParaStyle(reset); else the platform's assignment error.
  void AssignTo(TPersistent& dest) const override;

 private:
  friend class TKDStyleTemplateCollection;
  bool SheetLoading() const;
  void AddChild(TKDStyleTemplate* t);
  void RemoveChild(TKDStyleTemplate* t);
  void GenerateName();
  TKDFontInfoProperties ApplyTextChain(TCustomKDFontInfo& TextStyle,
                                       TKDFontInfoProperties Mask) const;
  TKDParaInfoProperties ApplyParaChain(TCustomKDParaInfo& ParaStyle,
                                       TKDParaInfoProperties Mask) const;

  TKDStyleTemplateName name_;
  mutable TKDStyleTemplateId id_ = 0;
  TKDStyleTemplateId parentId_ = DefParentId;
  std::unique_ptr<TKDSTFontInfo> textStyle_;
  std::unique_ptr<TKDSTParaInfo> paraStyle_;
  std::unique_ptr<TKDSTListInfo> listStyle_;
  TKDStyleTemplate* parent_ = nullptr;
  std::vector<TKDStyleTemplate*> children_;
};

class TKDStyleTemplateCollection : public TCollection {
 public:
  static constexpr const char* DefDefStyleName = "Style %d";

  explicit TKDStyleTemplateCollection(TKDStyle* owner);
  ~TKDStyleTemplateCollection() override;
  const char* ClassName() const override { return "TKDStyleTemplateCollection"; }
  TKDStyleTemplate* Add();
  TKDStyleTemplate* Items(int32_t Index) const;
  TKDStyleTemplate* operator[](int32_t Index) const { return Items(Index); }
  // From another template collection: AssignTemplates(source, false); else inherited.
  void Assign(const TPersistent& source) override;
  void AssignTemplates(const TKDStyleTemplateCollection& Source, bool CopyIds);
  int32_t IndexOfId(TKDStyleTemplateId Id) const;
  TKDStyleTemplate* FindById(TKDStyleTemplateId Id) const;
  // Links every template to the template its ParentId names (called by the sheet's Loaded).
  void UpdateParents();

  TKDStyleTemplate* NormalStyleTemplate() const { return normal_; }
  TKDStyle* Style() const { return style_; }

  // Pattern of generated names; "%d" stands for the counter, "%%" for a percent sign. Stored
  // only when it differs from the default.
  std::string DefStyleName = DefDefStyleName;
  int32_t NameCounter = 0;

 private:
  friend class TKDStyleTemplate;
  TKDStyle* style_;
  TKDStyleTemplate* normal_ = nullptr;
  mutable int32_t lastFound_ = 0;  // where IndexOfId found the last template it was asked for
  // Every id a template of this collection has been given: a new id is drawn until it is not
  // among them (so no template has it), without looking at every template.
  mutable std::unordered_set<TKDStyleTemplateId> usedIds_;
};

}  // namespace kd
