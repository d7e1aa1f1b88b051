// The rule by which a save trusts the way to config.ini, tried on made-up
// owners, modes, access lists and accounts: it runs as any user, beside the
// real accounts and folders of test_save_among_users.

#include "platform/posix_trust.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace safe_path;

namespace {

// User ids and group ids are separate number spaces, so the player and their own group can both be
// 1000 without meaning the same thing.
constexpr uid_t player = 1000;
constexpr uid_t bob = 1001;
// The rows use this one id in two parts. With inside_namespace set, accounts() reports it as
// unmapped; otherwise it is an ordinary account named nobody. Rows also pass it as a group id.
constexpr uid_t overflow = 65534;
constexpr gid_t players_group = 1000;
constexpr gid_t users = 100;

// A player with a group of one, in a namespace that cannot map the
// overflow id (inside) or outside one, where that id is the account nobody.
Accounts accounts(bool inside_namespace) {
    Accounts a;
    a.player = player;
    // The flag is captured by value because the function outlives this call inside the returned
    // Accounts; a reference to the parameter would dangle.
    a.unmapped = [inside_namespace](uid_t uid) { return inside_namespace && uid == overflow; };
    a.players_own_group = [](gid_t gid) { return gid == players_group; };
    a.user_name = [](uid_t uid) {
        // These names end up in the reasons the table expects word for word, so renaming one
        // breaks rows. An id not listed gets a made-up name: 1000 becomes "user 1000".
        const std::map<uid_t, std::string> names{{0, "root"}, {bob, "bob"}, {overflow, "nobody"}};
        return names.count(uid) ? names.at(uid) : "user " + std::to_string(uid);
    };
    // Every group but 100 is called "player", so a reason that wrongly blamed the player's own
    // group would show that name.
    a.group_name = [](gid_t gid) { return gid == users ? std::string("users") : "player"; };
    return a;
}

// Callers give only the permission and sticky bits, and the directory type is added here. Rows for
// files and links therefore spell out their Entry with S_IFREG or S_IFLNK.
Entry folder(uid_t owner, gid_t group, mode_t mode, std::vector<GroupClassWriter> list = {}) {
    return Entry{owner, group, S_IFDIR | mode, std::move(list)};
}

// No id is given, since this kind stands for the entry's own group: in the row with group 100, the
// expected reason names users.
GroupClassWriter owning() { return {GroupClassWriter::owning_group}; }
GroupClassWriter user(unsigned id) { return {GroupClassWriter::user, id}; }
GroupClassWriter group(unsigned id) { return {GroupClassWriter::group, id}; }

} // namespace

TEST(TrustRule, OthersCanChangeOnlyWhatTheOwnerModeAndAccessListLetThem) {
    const struct Row {
        const char *what;
        // Modes are octal. 01777 is the sticky bit 01000 plus 0777, and 0775 has the group write
        // bit 0020 that 0755 lacks.
        Entry entry;
        // How open the folder holding the entry is. It has the type of the result below, so one
        // step's answer can feed the next: /tmp is expected to give sticky, which is what root's
        // file in a sticky folder is tried with.
        Openness in;
        bool inside_namespace;
        const char *why; // empty: nobody else can change it
        // Closed does not mean accepted: the rows refused for their owner expect closed too,
        // beside a reason. Read it together with why.
        Openness openness;
    } rows[] = {
        {"the player's file",
         {player, players_group, S_IFREG | 0666, {}},
         Openness::closed,
         false,
         "",
         Openness::closed},
        {"root's file in a sticky folder",
         {0, 0, S_IFREG | 0644, {}},
         Openness::sticky,
         false,
         "",
         Openness::closed},
        {"another user's file",
         {bob, users, S_IFREG | 0600, {}},
         Openness::closed,
         false,
         "it belongs to bob",
         Openness::closed},
        {"another user's link",
         {bob, users, S_IFLNK | 0777, {}},
         Openness::closed,
         false,
         "it belongs to bob",
         Openness::closed},
        {"the player's closed folder", folder(player, users, 0755), Openness::closed, false, "",
         Openness::closed},
        {"a folder everyone may write to", folder(player, players_group, 0777), Openness::closed,
         false, "everyone may write to it", Openness::open},
        {"/tmp: sticky, root's", folder(0, 0, 01777, {owning()}), Openness::closed, false, "",
         Openness::sticky},
        {"a sticky folder of another user's", folder(bob, users, 01777), Openness::closed, false,
         "it belongs to bob", Openness::closed},
        {"group users may write", folder(player, users, 0775, {owning()}), Openness::closed, false,
         "the group users may write to it", Openness::open},
        {"the player's group of one may write", folder(player, players_group, 0775, {owning()}),
         Openness::closed, false, "", Openness::closed},
        {"listed: the player and root may write",
         folder(player, players_group, 0775, {owning(), user(player), user(0)}), Openness::closed,
         false, "", Openness::closed},
        {"listed: bob may write", folder(player, players_group, 0775, {owning(), user(bob)}),
         Openness::closed, false, "the user bob may write to it", Openness::open},
        {"listed: group users may write",
         folder(player, players_group, 0775, {owning(), group(users)}), Openness::closed, false,
         "the group users may write to it", Openness::open},
        {"listed: an entry that cannot be read",
         folder(player, players_group, 0775, {{GroupClassWriter::unreadable}}), Openness::closed,
         false, "its access list cannot be read", Openness::open},
        // The group class's write bit is the list's mask: without it, no
        // entry of the list may write, whatever the entry says.
        {"listed writer masked", folder(player, players_group, 0755, {user(bob)}), Openness::closed,
         false, "", Openness::closed},
        {"listed writer in a sticky folder", folder(player, players_group, 01775, {user(bob)}),
         Openness::closed, false, "", Openness::sticky},
        // A sandbox shows the host's root as the overflow id: where only the
        // system can have put the entry, it is the system's.
        {"unmapped owner in a closed folder", folder(overflow, overflow, 0755), Openness::closed,
         true, "", Openness::closed},
        {"unmapped owner where others may add",
         {overflow, overflow, S_IFREG | 0644, {}},
         Openness::sticky,
         true,
         "it belongs to an account unknown here, shown as nobody",
         Openness::closed},
        {"listed: an unmapped user may write",
         folder(player, players_group, 0775, {user(overflow)}), Openness::closed, true,
         "the user an account unknown here, shown as nobody may write to it", Openness::open},
        // Outside a namespace the same id is the real account nobody.
        {"nobody's folder outside a namespace", folder(overflow, overflow, 0755), Openness::closed,
         false, "it belongs to nobody", Openness::closed},
    };
    for (const Row &row : rows) {
        // Starts at open so that a call which never sets it fails the rows expecting closed or
        // sticky. Both results are declared inside the loop, so nothing carries over from the row
        // before.
        Openness openness = Openness::open;
        std::string why;
        // The why column serves twice: its being empty or not gives the expected return value
        // here, and its text is compared below. EXPECT rather than ASSERT lets the remaining rows
        // run after a failure.
        EXPECT_EQ(
            others_could_change(row.entry, row.in, accounts(row.inside_namespace), openness, why),
            *row.why != '\0')
            << row.what;
        EXPECT_EQ(why, row.why) << row.what;
        EXPECT_EQ(openness, row.openness) << row.what;
    }
}

TEST(TrustRule, AGroupIsThePlayersOwnOnlyWhenNamedForThemPrimaryAndListingNobodyElse) {
    // An empty member list is normal for a primary group, because that membership is recorded in
    // the account's own entry. The rows expecting false each change one thing from the first row,
    // which uses this record.
    const GroupRecord own{"alice", {}};
    const GroupRecord listing_self{"alice", {"alice"}};
    // The player is listed as well, so finding their name among the members must not be enough.
    const GroupRecord listing_intruder{"alice", {"alice", "intruder"}};
    const GroupRecord other_name{"staff", {}};
    const struct {
        const char *what;
        std::string player_name;
        gid_t primary;
        gid_t gid;
        // A pointer, so that a null one can stand for a group without a record, which is expected
        // not to count as the player's own.
        const GroupRecord *record;
        bool own;
    } rows[] = {
        {"named, primary, no members", "alice", 1000, 1000, &own, true},
        {"lists only the player", "alice", 1000, 1000, &listing_self, true},
        {"lists another account", "alice", 1000, 1000, &listing_intruder, false},
        {"another name", "alice", 1000, 1000, &other_name, false},
        {"not the primary group", "alice", 1000, 1001, &own, false},
        {"no group record", "alice", 1000, 1000, nullptr, false},
        {"a player without an account entry", "", 1000, 1000, &own, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(is_group_of_one(row.player_name, row.primary, row.gid, row.record), row.own)
            << row.what;
}

TEST(TrustRule, TheOverflowIdIsUnmappedOnlyWhereTheNamespaceLeavesItOut) {
    // The range starts at 0 and holds 4294967295 ids, so it ends at 4294967294 and takes in 65534.
    const std::vector<IdRange> host{{0, 0, 4294967295UL}};
    // The second range starts at 1 and holds 65533 ids, so it ends at 65533, one short of the
    // overflow id.
    const std::vector<IdRange> sandbox{{0, 1000, 1}, {1, 100000, 65533}};
    const std::vector<IdRange> mapped_nobody{{0, 1000, 1}, {65534, 65534, 1}};
    // The map's lines give the inside id first: here the outside ones would
    // say the opposite.
    const std::vector<IdRange> nobody_from_elsewhere{{0, 1000, 1}, {65534, 200000, 1}};
    // Here 65534 stands only on the outside. The inside range is just 0, so the overflow id is
    // still expected to be unmapped.
    const std::vector<IdRange> host_nobody_as_root{{0, 65534, 1}};
    const struct {
        const char *what;
        uid_t uid;
        // Null means the map could not be read; the overflow id is then expected to count as
        // mapped, like a real account.
        const std::vector<IdRange> *map;
        bool unmapped;
    } rows[] = {
        {"not the overflow id", 1000, &sandbox, false},
        {"outside any namespace", overflow, &host, false},
        {"a sandbox that maps 0 to 65533", overflow, &sandbox, true},
        {"a namespace that maps nobody", overflow, &mapped_nobody, false},
        {"one that maps nobody from another id outside", overflow, &nobody_from_elsewhere, false},
        {"one that maps the host's nobody to its root", overflow, &host_nobody_as_root, true},
        {"no map to read", overflow, nullptr, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(is_unmapped(row.uid, overflow, row.map), row.unmapped) << row.what;
}
