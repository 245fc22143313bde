// What the logic runtime asks of the game, besides its tables (table/asset.h), its server (runtime/requester.h) and
// its formulas (formula_catalogues.h). Called on the worker, and by the binding layer on the main thread.
#pragma once

#include "tarnwick/data_structure/entity.h"
#include "tarnwick/external_action/external_action.h"

namespace tarnwick {

/// What each kind of buff does.
class IBuff : public virtual IExternalAction {
 public:
  /// How the value acts: as a relative change, or as an amount.
  enum class BuffStyle : int32_t { PerMillion, PerTenThousand, PerHundred, FixedInt, FixedFloat };
  /// How a magnitude is made whole; the sign is kept. Round takes halves to the even number.
  enum class BuffDecimal : int32_t { Round, Floor, Ceil };

  /// In milliseconds.
  virtual int64_t GetBuffLife(Tid buffTid) = 0;
  /// Chooses the TarnwickBuffSettlement.
  virtual int64_t GetBuffGroup(Tid buffTid) = 0;
  /// A BuffTypeCode, or a type of the game's own.
  virtual int64_t GetBuffType(Tid buffTid) = 0;
  virtual int64_t GetBuffCondition(Tid buffTid) = 0;
  virtual BuffStyle GetBuffStyle(Tid buffTid) = 0;
  virtual BuffDecimal GetBuffDecimal(Tid buffTid) = 0;
  virtual double GetBuffValue(Tid buffTid) = 0;
};

/// Turns client parameters into the bytes that the server reads, and back.
class ICodec : public virtual IExternalAction {
 public:
  /// None is no bytes.
  virtual std::string EncodeServer(Ptr<Object> value) = 0;
  virtual Ref<Object> DecodeServer(std::string_view data) = 0;
};

/// Where the logic data comes from at login, and where its changes go.
class IDataPersistent : public virtual IExternalAction {
 public:
  /// For the worker, outside any transaction. It takes the two maps over.
  using LoginCallback = Callback<void(Ref<EntityMap>, Ref<PropertyMap>)>;

  virtual void OnLogin(LoginCallback callback) = 0;
  /// These two are given the live maps at every outermost commit, when CommittedChanges tells what changed. A reply
  /// also calls them just ahead of its commit.
  virtual void WriteEntities(Ptr<EntityMap> entityMap) = 0;
  virtual void WriteDynamicProperties(Ptr<PropertyMap> dynamicPropertyMap) = 0;
};

/// Tells the player why a flow failed.
class IErrorHandler : public virtual IExternalAction {
 public:
  /// A pattern for TarnwickUtility::BuildErrorText; empty when nothing is to be shown.
  virtual std::string GetText(Tid flowId, int64_t errorId) = 0;
  virtual void ShowText(const std::string& text) = 0;
};

/// The resources that are kept as dynamic properties, not in a container.
class IResource : public virtual IExternalAction {
 public:
  virtual bool IsLinkedDynamicProperty(Tid resourceTid) = 0;
  /// 0 when there is none.
  virtual Tid GetLinkedDynamicProperty(Tid resourceTid) = 0;
  /// Asked for by every run.
  virtual std::vector<Tid> GetLinkedDynamicProperties() = 0;
};

/// The game's tables, by name.
class ITable : public virtual IExternalAction {
 public:
  /// Nothing when there is no such table, row or field.
  virtual std::optional<Any> GetTableValue(Tid tid, std::string_view tableName, std::string_view fieldName) = 0;
};

}  // namespace tarnwick
