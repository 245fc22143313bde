// The friend card's control, which takes the role to show.
#include "binding/base/data_consumer.h"
#include "project/common.h"

namespace project {

/// Takes a role uid. What it is to show of the role is not settled yet, so it only waits for the uid.
class DCFriendInfo : public DataControl {
  REFLECTED(DCFriendInfo);

  Input<Int64> roleDataProvider;
};

DESCRIBE(DCFriendInfo, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/好友-获取角色信息")
    .Relied(FIELD(roleDataProvider), "角色编号");

}  // namespace project
