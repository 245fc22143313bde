#pragma once

#include <condition_variable>
#include <thread>

#include "orvanta/base/singleton.h"
#include "orvanta/sqlite/sqlite_helper.h"

namespace orvanta {

/// Turns the objects of one type, and of the classes derived from it, into stored text and back.
class IDataCodec : public RefCounted {
 public:
  virtual std::string Encode(const Any& value) = 0;
  /// An object of `type`, or nothing.
  virtual Any Decode(const std::string& text, const TypeInfo& type) = 0;
};

/// Small typed values on the device, in tables that belong to the current account. Any thread.
///
/// Reads run at once. After start-up, writes are queued for a thread of the store's own, so a read may still see the
/// former value; deletions and Shutdown perform the queued writes first.
class SqLiteManager : public SingletonOf<SqLiteManager> {
  REFLECTED(SqLiteManager);

 public:
  /// Stored with each value.
  enum class ValueType : int32_t { String = 0, Object = 1, Enum = 2, Bool = 3, Number = 4, Float = 5 };

  static constexpr const char* KEY = "Key";
  static constexpr const char* VALUE = "Value";
  static constexpr const char* TYPE = "Type";
  static constexpr const char* SQLITE_TABLE_NAME = "SqLiteManager";
  static constexpr const char* KEY_CURRENT_ACCOUNT = "CURRENT_ACCOUNT";
  static constexpr const char* KEY_ALL_ACCOUNT_LIST = "ALL_ACCOUNT_LIST";
  static constexpr const char* DefaultPlayer = "Player1";

  ~SqLiteManager() override;
  static Path DataPath();

  // The current account's tables. Keys are stored as values are.

  /// `fast`: the table is known to exist.
  void SetValue(const std::string& tableName, const auto& key, const auto& value, bool fast = false) {
    Write({TableNameFormat(tableName), Encode(key).text, Encode(value), fast});
  }

  /// A default V unless a value of V's kind is stored. `security` creates the table, whose absence is otherwise
  /// logged. Throws when the stored text is no V.
  template <class V>
  V GetValue(const std::string& tableName, const auto& key, bool security = false) {
    return ReadAs<V>(TableNameFormat(tableName), Encode(key).text, security).value_or(V{});
  }

  template <class K>
  std::vector<K> GetKeys(const std::string& tableName) {
    std::vector<K> keys;
    for (auto& [key, text] : GetKeyValues<K>(tableName)) keys.push_back(std::move(key));
    return keys;
  }

  /// The values as their stored texts.
  template <class K>
  std::vector<std::pair<K, std::string>> GetKeyValues(const std::string& tableName) {
    std::vector<std::pair<K, std::string>> rows;
    for (const auto& [key, text] : ReadRows(tableName)) rows.emplace_back(Decode<K>(key).value_or(K{}), text);
    return rows;
  }

  int32_t GetCount(const std::string& tableName);
  bool Exist(const std::string& tableName);
  void Delete(const std::string& tableName, const auto& key) { DeleteRow(tableName, Encode(key).text); }
  void DeleteTable(const std::string& tableName);
  void Clear(const std::string& tableName);
  /// Empties every table but these of the current account: other accounts' tables and the registry too.
  void ClearExcept(const std::vector<std::string>& ignoreTableList);

  // Accounts.

  std::string CurrentAccount() const;
  void SetCurrentAccount(const std::string& accountName);
  std::optional<std::vector<std::string>> GetAccountList();
  void SetAccountList(const std::vector<std::string>& accountList);
  /// The name under which the current account's table is stored.
  std::string TableNameFormat(const std::string& tableName) const;

  // Tables by their stored names.

  void Create(const std::string& table);
  void Insert(const std::string& table, const std::string& key, const std::string& value, ValueType type);
  void InsertFast(const std::string& table, const std::string& key, const std::string& value, ValueType type);
  void OpenTransaction();
  void CommitTransaction();

  // Conversions. An object is given as the address of its Ref.

  /// Ignored once a class derived from T has a codec, even one that it got from a lookup.
  template <class T>
  static void RegisterCodec(Ref<IDataCodec> codec) {
    RegisterCodec(TypeOf<T>(), std::move(codec));
  }
  static Ref<IDataCodec> GetCodec(const TypeInfo& type);
  static ValueType GetValueType(const TypeInfo& type);
  static std::string EncodeValue(const void* value, const TypeInfo& type);
  /// False for an enumeration number that is not described, or when the codec gives nothing.
  static bool DecodeValue(const std::string& text, void* value, const TypeInfo& type);

  int32_t Priority() const override { return kFirstPriority; }
  void Initialize() override;
  void Shutdown() override;

 private:
  struct Encoded {
    std::string text;
    ValueType type;
    bool operator==(const Encoded&) const = default;
  };
  struct Operation {
    std::string table;
    std::string key;
    Encoded value;
    bool fast;
  };

  template <class T>
  static Encoded Encode(const T& value) {
    if constexpr (std::is_convertible_v<T, std::string_view>) {
      return {std::string(value), ValueType::String};
    } else {
      return {EncodeValue(&value, TypeOf<T>()), GetValueType(TypeOf<T>())};
    }
  }
  template <class T>
  static std::optional<T> Decode(const std::string& text) {
    T value{};
    return DecodeValue(text, &value, TypeOf<T>()) ? std::optional(std::move(value)) : std::nullopt;
  }
  template <class T>
  std::optional<T> ReadAs(const std::string& table, const std::string& key, bool create) {
    std::optional<std::string> text = Read(table, key, GetValueType(TypeOf<T>()), create);
    return text ? Decode<T>(*text) : std::nullopt;
  }
  static void RegisterCodec(const TypeInfo& type, Ref<IDataCodec> codec);

  std::optional<std::string> Read(const std::string& table, const std::string& key, ValueType type, bool create);
  OrderedMap<std::string, std::string> ReadRows(const std::string& tableName);
  void DeleteRow(const std::string& tableName, const std::string& key);
  void Remove(const std::function<void()>& removal);

  void Write(Operation operation);
  void Perform(const Operation& operation);
  bool PerformNext();
  void PerformQueued();
  void RunThread();
  void StopThread();
  SqLiteHelper& Helper();

  /// Guards the connection and the cache. Taken before m_QueueMutex.
  std::recursive_mutex m_StoreMutex;
  std::unique_ptr<SqLiteHelper> m_SqlHelper;
  /// What this process last wrote, by table and key.
  std::map<std::pair<std::string, std::string>, Encoded> m_ValueMap;

  /// Guards the next three.
  mutable std::mutex m_QueueMutex;
  std::string m_CurrentAccount = DefaultPlayer;
  std::deque<Operation> m_OperationQueue;
  bool m_Running = false;
  std::condition_variable m_Queued;
  std::thread m_Thread;
};

}  // namespace orvanta
