#!/usr/bin/env python3
"""Writes the stand-in service's fixture catalogue (the *.json files beside it).

Deterministic: the same run always writes the same files. Run it again after
changing the word lists or counts, and commit the JSON together with it.
"""
import datetime
import hashlib
import json
import os
import plistlib
import random

HERE = os.path.dirname(os.path.abspath(__file__))
IMG = "http://img.krm.test/img"
MEDIA = "http://media.krm.test/mv"

AREAS = [("ML", "内地"), ("HT", "港台"), ("US", "欧美"), ("KR", "韩国"), ("JP", "日本")]
MVS_PER_AREA = [72, 66, 70, 64, 61]

FAMILY = "王李张刘陈杨黄赵周吴徐孙朱马胡郭林何高罗"
GIVEN = ["小雨", "子豪", "嘉欣", "志明", "美玲", "天佑", "雅婷", "俊杰", "思远", "晓东", "可欣", "一鸣"]
BANDS = ["星光乐队", "夜航船", "青柠乐团", "北纬三十度", "白日梦组合", "海风少年"]
# The artist finder's filters: the kind of singer ("singerType") and the
# initial of the name's pinyin ("initial").
BAND_INITIALS = "XYQBBH"
FAMILY_INITIALS = "WLZLCYHZZWXSZMHGLHGL"
MALE_GIVEN = {"子豪", "志明", "天佑", "俊杰", "思远", "晓东", "一鸣"}
# The artists the service suggests to a user who subscribes to nobody.
SUGGESTED = [501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514]
ADJ = ["夏日的", "遥远的", "最后的", "温柔的", "孤单的", "闪亮的", "安静的", "勇敢的", "透明的", "漫长的"]
NOUN = ["回忆", "约定", "旅行", "星空", "心跳", "晚风", "告白", "雨季", "微笑", "誓言", "城市", "梦想"]
SUFFIX = ["", "", "", " (Live)", " (官方版)", " (舞蹈版)"]
EMPTY_PLAYLIST = 9044
PL_WORDS = ["午后咖啡", "深夜电台", "运动必备", "怀旧金曲", "雨天慢歌", "周末派对", "旅途歌单", "学习专注"]
FILLER = ["这首歌讲述了一段难忘的故事", "画面清新自然", "旋律温暖动人", "收录于同名专辑之中", "导演用长镜头记录了城市的清晨",
          "副歌部分由乐队全体成员合唱", "拍摄历时三个月", "走过了五座城市", "献给每一个在路上的人", "歌词写于一个下雨的夜晚"]

# The detail page shows a description after fifteen blanks in a 304-point-wide
# label of the 12-point system font; by the client's text formula every
# character outside ASCII is 12 points wide and a line is 15 points high. So a
# description of only such characters takes one line up to 17 characters, and
# each further line holds 25 more.
FIRST_LINE, NEXT_LINES = 17, 25
# Description lengths by kind: one line, exactly two lines, three lines, many lines.
DESCRIPTION_KINDS = [("many", 90, 160), ("one", 0, FIRST_LINE), ("two", FIRST_LINE + 1, FIRST_LINE + NEXT_LINES),
                     ("three", FIRST_LINE + NEXT_LINES + 1, FIRST_LINE + 2 * NEXT_LINES)]
RELATED_MAX = 6


def description_lines(text):
    assert all(ord(c) > 0x7E for c in text), text
    n = len(text)
    return 1 if n <= FIRST_LINE else 1 + -(-(n - FIRST_LINE) // NEXT_LINES)


def describe(base, kind, rnd):
    name, low, high = kind
    if name == "one":
        text = base
    else:
        target = rnd.randint(low, high)
        stream, i = base, 0
        while len(stream) < target:
            stream += "，" + FILLER[(len(base) + i) % len(FILLER)]
            i += 1
        text = stream[:target - 1] + "。"
    lines = description_lines(text)
    expected = {"one": 1, "two": 2, "three": 3}.get(name)
    assert (lines == expected) if expected else lines > 3, (name, text)
    return text


def main():
    rnd = random.Random(20130501)
    artists = []
    aid = 500
    for i in range(40):
        aid += 1
        name = BANDS[i] if i < len(BANDS) else FAMILY[i % len(FAMILY)] + GIVEN[i % len(GIVEN)]
        artists.append({
            "id": aid,
            "name": name,
            "smallAvatar": "%s/artist/%d.png" % (IMG, aid),
            "area": AREAS[i % len(AREAS)][0],
            "videoCount": 0,
            "subCount": rnd.randint(10, 50000),
        })
        if i < len(BANDS):
            artists[-1].update(singerType="Band", initial=BAND_INITIALS[i])
        else:
            given = GIVEN[i % len(GIVEN)]
            artists[-1].update(singerType="Male" if given in MALE_GIVEN else "Female",
                               initial=FAMILY_INITIALS[i % len(FAMILY)])

    mvs = []
    mid = 100000
    for (code, _), count in zip(AREAS, MVS_PER_AREA):
        area_artists = [a for a in artists if a["area"] == code]
        for n in range(count):
            mid += 1
            artist = area_artists[n % len(area_artists)]
            artist["videoCount"] += 1
            title = rnd.choice(ADJ) + rnd.choice(NOUN) + rnd.choice(SUFFIX)
            size = rnd.randint(200, 2000) * 1024
            mv = {
                "id": mid,
                "title": title,
                "artistName": artist["name"],
                "artistId": artist["id"],
                "area": code,
                "thumbnailPic": "%s/mv/%d.png" % (IMG, mid),
                "posterPic": "%s/mv/%d_poster.png" % (IMG, mid),
                "description": "%s演唱的《%s》" % (artist["name"], title.split(" (")[0]),
                "url": "%s/%d.mp4" % (MEDIA, mid),
                "hdUrl": "%s/%d_hd.mp4" % (MEDIA, mid),
                "videoSize": size,
                "hdVideoSize": size * 2,
                "duration": rnd.randint(150, 330),
                "regdate": "2013-%02d-%02d" % (rnd.randint(1, 12), rnd.randint(1, 28)),
                "totalViews": rnd.randint(100, 2000000),
                "status": 200,
            }
            if n % 5 == 0:
                mv["uhdUrl"] = "%s/%d_uhd.mp4" % (MEDIA, mid)
                mv["uhdVideoSize"] = size * 4
            mvs.append(mv)
    # A few that are gone or blocked, as the service reports them.
    mvs[7]["status"] = 404
    mvs[80]["status"] = 403
    # One with only the high-definition address, one whose high-definition address is empty.
    del mvs[61]["url"]
    mvs[62]["hdUrl"] = ""

    # Descriptions of every length the detail page folds differently, and the
    # related MVs of its "video/show.json" (same area; the first MV of each area
    # has the most). A random source of their own keeps the rest as it was.
    more = random.Random(20130601)
    related = []
    for i, mv in enumerate(mvs):
        mv["description"] = describe(mv["description"], DESCRIPTION_KINDS[i % len(DESCRIPTION_KINDS)], more)
        same_area = [m["id"] for m in mvs if m["area"] == mv["area"] and m["id"] != mv["id"]]
        first_of_area = all(m["area"] != mv["area"] for m in mvs[:i])
        count = RELATED_MAX if first_of_area else more.randint(0, RELATED_MAX)
        if count:
            related.append({"id": mv["id"], "relatedIds": more.sample(same_area, count)})

    playlists = []
    for i in range(36):
        pid = 9001 + i
        ids = rnd.sample([m["id"] for m in mvs], rnd.randint(5, 15))
        playlists.append({
            "id": pid,
            "title": PL_WORDS[i % len(PL_WORDS)] + ("" if i < len(PL_WORDS) else " %d" % (i // len(PL_WORDS) + 1)),
            "thumbnailPic": "%s/playlist/%d.png" % (IMG, pid),
            "description": "精选%d首MV" % len(ids),
            "creator": FAMILY[i % len(FAMILY)] + GIVEN[(i + 3) % len(GIVEN)],
            "videoCount": len(ids),
            "videoIds": ids,
        })
    # Nine more, so the playlists tab has three pages; 9044 holds no MVs. A
    # random source of their own keeps the first 36 as they were.
    extra = random.Random(20130701)
    for i in range(36, 45):
        pid = 9001 + i
        ids = [] if pid == EMPTY_PLAYLIST else extra.sample([m["id"] for m in mvs], extra.randint(3, 12))
        playlists.append({
            "id": pid,
            "title": PL_WORDS[i % len(PL_WORDS)] + " %d" % (i // len(PL_WORDS) + 1),
            "thumbnailPic": "%s/playlist/%d.png" % (IMG, pid),
            "description": "精选%d首MV" % len(ids),
            "creator": FAMILY[i % len(FAMILY)] + GIVEN[(i + 3) % len(GIVEN)],
            "videoCount": len(ids),
            "videoIds": ids,
        })

    # Phones lie in the operator's own ranges. bindStatus 3: bound to a site
    # e-mail account; 1: a mobile-only account (no e-mail).
    users = [
        {"id": 1001, "email": "tester@krm.test", "password": "secret123", "nickName": "测试用户",
         "phone": "13012345678", "bindStatus": 3,
         "messages": [{"count": 3, "source": "sub_artist"}, {"count": 1, "source": "system"}]},
        {"id": 1002, "email": "reader@krm.test", "password": "p@ss w0rd+&=", "nickName": "小读者",
         "phone": "18598765432", "bindStatus": 3, "messages": []},
        {"id": 1003, "email": "", "password": "mobile1234", "nickName": "手机用户",
         "phone": "15611112222", "bindStatus": 1, "messages": []},
    ]

    add_artist_pages(artists, mvs, users)
    add_subscription_users(mvs, users)
    add_site_accounts(users)
    add_library_user(mvs, playlists, users)
    add_own_playlists(mvs, users)
    search = add_search_fixtures(artists, mvs)

    write("areas.json", [{"code": c, "name": n} for c, n in AREAS])
    write("artists.json", artists)
    write("mvs.json", mvs)
    write("related.json", related)
    write("playlists.json", playlists)
    write("chart_periods.json", chart_periods())
    write("users.json", users)
    write("suggestions.json", SUGGESTED)
    write("social_accounts.json", social_accounts())
    with open(os.path.join(HERE, "search.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps(search, ensure_ascii=False, indent=1) + "\n")
    # What "video/statistics.json" answers: the thresholds still wanted, in
    # ascending order, and the text of the statistics token.
    with open(os.path.join(HERE, "statistics.json"), "w", encoding="utf-8") as f:
        f.write(json.dumps({"doStatistics": [0.1, 0.3, 0.5, 0.7, 0.9], "s": "b3KqW9xZ2m"}) + "\n")


# The weekly chart ("Q榜") of each area: the weeks it was published, over the
# turn of two years. Weeks are numbered from 1 in their year and begin on
# 1 January + 7 * (no - 1) days; a datecode is year * 100 + no, so that a
# newer period always has the larger one. The service ranks each period's MVs
# itself; this file only says which periods exist, oldest first.
CHART_WEEKS = {
    # area: (first week of 2012, last week of 2013)
    "ML": (41, 12),
    "HT": (47, 8),
    "US": (37, 10),
    "KR": (49, 4),
    "JP": (45, 6),
}


def chart_periods():
    periods = []
    for code, _ in AREAS:
        first, last = CHART_WEEKS[code]
        weeks = [(2012, n) for n in range(first, 53)] + [(2013, n) for n in range(1, last + 1)]
        for year, no in weeks:
            begin = datetime.date(year, 1, 1) + datetime.timedelta(days=7 * (no - 1))
            end = begin + datetime.timedelta(days=6)
            periods.append({
                "area": code,
                "year": year,
                "no": no,
                "dateCode": year * 100 + no,
                "beginDateText": begin.strftime("%m.%d"),
                "endDateText": end.strftime("%m.%d"),
            })
    return periods


# Artist pages: counts from none to more than two pages. The MVs added here
# carry an area outside the five regions, so the region lists keep theirs.
EXTRA_AREA = "OT"
FIRST_EXTRA_MV = 110001
ARTIST_VIDEO_COUNTS = {501: 45, 502: 20, 503: 21}


def add_artist_pages(artists, mvs, users):
    rnd = random.Random(20130601)
    by_id = {a["id"]: a for a in artists}
    mid = FIRST_EXTRA_MV
    for aid, target in sorted(ARTIST_VIDEO_COUNTS.items()):
        artist = by_id[aid]
        # Each new MV has the shape of the artist's first plain one.
        model = next(m for m in mvs if m["artistId"] == aid and m["status"] == 200 and m.get("url") and m.get("hdUrl"))
        while artist["videoCount"] < target:
            mv = json.loads(json.dumps(model).replace("/%d" % model["id"], "/%d" % mid))
            title = rnd.choice(ADJ) + rnd.choice(NOUN) + rnd.choice(SUFFIX)
            size = rnd.randint(200, 2000) * 1024
            mv.update(id=mid, title=title, area=EXTRA_AREA, videoSize=size, hdVideoSize=size * 2,
                      description="%s演唱的《%s》" % (artist["name"], title.split(" (")[0]),
                      duration=rnd.randint(150, 330), totalViews=rnd.randint(100, 2000000),
                      regdate="2013-%02d-%02d" % (rnd.randint(1, 12), rnd.randint(1, 28)))
            if "uhdVideoSize" in mv:
                mv["uhdVideoSize"] = size * 4
            mvs.append(mv)
            artist["videoCount"] += 1
            mid += 1
    by_id[501]["subCount"] = 1203
    # One artist without any MV.
    aid = artists[-1]["id"] + 1
    artists.append({
        "id": aid,
        "name": "云端旅人",
        "smallAvatar": "%s/artist/%d.png" % (IMG, aid),
        "area": EXTRA_AREA,
        "videoCount": 0,
        "subCount": 37,
        "singerType": "Other",
        "initial": "Y",
    })
    # What each fixture user subscribes when the stand-in starts.
    for user in users:
        user["subscriptions"] = [503, 507] if user["id"] == 1001 else []


# Users for the subscribed artists and their feed, after the users above:
# none, 20 (one page), 21 (a second page, and unread feed MVs), and one whose
# feed repeats an MV across its first two pages. A user's "feed", when given,
# is the feed as the service sends it (MV ids); otherwise the stand-in makes
# it from the user's subscriptions.
def add_subscription_users(mvs, users):
    def user(uid, email, nick, phone, subscriptions, messages=()):
        return {"id": uid, "email": email, "password": "subs1234", "nickName": nick, "phone": phone,
                "bindStatus": 3, "messages": list(messages), "subscriptions": subscriptions}

    users.append(user(1004, "nobody@krm.test", "没订阅", "18600000000", []))
    users.append(user(1005, "twenty@krm.test", "二十个", "18600000020", list(range(501, 521))))
    users.append(user(1006, "fan21@krm.test", "二十一", "18600000021", list(range(501, 522)),
                      [{"count": 5, "source": "sub_artist"}]))
    repeat = user(1007, "repeat@krm.test", "重复推送", "18600000025", [501])
    # Newest first, as the feed is; the last MV of the first page comes again
    # at the top of the second, as when a new MV arrives between the two.
    own = sorted((m for m in mvs if m["artistId"] == 501), key=lambda m: (m["regdate"], m["id"]), reverse=True)
    ids = [m["id"] for m in own]
    repeat["feed"] = ids[:20] + ids[19:]
    users.append(repeat)


# Site e-mail accounts that a mobile-only account can bind: two not merged
# with any mobile account (no phone), one merged already (it has a phone), and
# a second mobile-only account. Binding a site account gives the mobile
# account its address and password.
def add_site_accounts(users):
    def account(uid, email, password, nick, phone, status):
        return {"id": uid, "email": email, "password": password, "nickName": nick, "phone": phone,
                "bindStatus": status, "messages": [], "subscriptions": []}

    users.append(account(1008, "", "mobile5678", "新手机用户", "15622223333", 1))
    users.append(account(2001, "site@krm.test", "site5678", "站点用户", "", 0))
    users.append(account(2002, "blog@krm.test", "blog5678", "博客用户", "", 0))
    users.append(account(2003, "merged@krm.test", "merged123", "已合并", "13100001111", 3))


# A user whose library fills more than two pages: 45 favourite MVs (newest
# first, as the service lists them), a few favourite 澜单 and own 澜单, one of
# them empty. Own 澜单 have ids of their own, above the catalogue's.
FIRST_OWN_PLAYLIST = 20001


def add_library_user(mvs, playlists, users):
    plain = [m["id"] for m in mvs if m["status"] == 200][:60]
    users.append({"id": 1009, "email": "library@krm.test", "password": "favs1234", "nickName": "收藏家",
                  "phone": "18600000045", "bindStatus": 3, "messages": [], "subscriptions": [],
                  "favouriteMvs": plain[:45],
                  "favouritePlaylists": [p["id"] for p in playlists[2:6]],
                  "ownPlaylists": [
                      {"id": FIRST_OWN_PLAYLIST, "title": "通勤路上", "videoIds": plain[45:50]},
                      {"id": FIRST_OWN_PLAYLIST + 1, "title": "周末 \"派对\" \\ 合集", "videoIds": plain[50:53]},
                      {"id": FIRST_OWN_PLAYLIST + 2, "title": "空澜单", "videoIds": []},
                  ]})


# The tester's own 澜单 (ids after the library user's), so that the list, a
# 澜单's page and its editing can be tried at once: one of four MVs and an
# empty one, newer, so listed first. Users 1002 to 1008 keep none.
def add_own_playlists(mvs, users):
    plain = [m["id"] for m in mvs if m["status"] == 200]
    tester = next(u for u in users if u["id"] == 1001)
    tester["ownPlaylists"] = [
        {"id": FIRST_OWN_PLAYLIST + 3, "title": "上班路上", "videoIds": plain[8:12]},
        {"id": FIRST_OWN_PLAYLIST + 4, "title": "我的空澜单", "videoIds": []},
    ]


# Search: the hot keywords, and MVs and artists for the searches the client
# must handle. Hits by title or artist name: "周雨天" exactly 19 (her MVs),
# "夜航船" 20, "星光乐队" more than 40 with a withdrawn record ("id" 0) among
# its first page, "雨天" 24 (her MVs and five titles), "不存在的歌" none. The
# new MVs carry the area outside the five regions.
SEARCH_ARTISTS = [(542, "周雨天", 19, "Female", "Z"), (543, "晴天组合", 5, "Band", "Q")]
RAIN_TITLES = ["雨天的约定", "雨天的回忆", "雨天的晚风", "雨天 (Live)", "雨天的告白"]
TOP_KEYWORDS = ["雨天", "星光乐队", "夜航船", "周雨天", "最后的告白 (官方版)",
                "青柠乐团", "晴天组合", "海风少年", "温柔的心跳", "白日梦组合",
                "透明的约定", "北纬三十度"]


def add_search_fixtures(artists, mvs):
    rnd = random.Random(20130701)
    model = next(m for m in mvs if m["artistId"] == 504 and m["status"] == 200 and m.get("url") and m.get("hdUrl"))
    mid = max(m["id"] for m in mvs) + 1
    for aid, name, count, kind, initial in SEARCH_ARTISTS:
        # The artists themselves come from a region the finder knows.
        artist = {"id": aid, "name": name, "smallAvatar": "%s/artist/%d.png" % (IMG, aid), "area": "HT",
                  "videoCount": 0, "subCount": rnd.randint(10, 5000), "singerType": kind, "initial": initial}
        artists.append(artist)
        for n in range(count):
            title = RAIN_TITLES[n] if aid == 543 else rnd.choice(ADJ) + rnd.choice(NOUN) + rnd.choice(SUFFIX)
            mv = json.loads(json.dumps(model).replace("/%d" % model["id"], "/%d" % mid))
            size = rnd.randint(200, 2000) * 1024
            mv.update(id=mid, title=title, artistName=name, artistId=aid, area=EXTRA_AREA, videoSize=size,
                      hdVideoSize=size * 2, description="%s演唱的《%s》" % (name, title.split(" (")[0]),
                      duration=rnd.randint(150, 330), totalViews=rnd.randint(100, 2000000),
                      regdate="2013-%02d-%02d" % (rnd.randint(1, 12), rnd.randint(1, 28)))
            mv.pop("uhdUrl", None)
            mv.pop("uhdVideoSize", None)
            mvs.append(mv)
            artist["videoCount"] += 1
            mid += 1
    # A record the search index still holds after the catalogue withdrew it:
    # it comes back with "id" 0 at this place among the hits of its text.
    withdrawn = {"id": 0, "title": "星光乐队 幕后花絮", "artistName": "星光乐队", "artistId": 501, "area": EXTRA_AREA,
                 "thumbnailPic": "%s/mv/0.png" % IMG, "status": 404}
    return {"topKeywords": TOP_KEYWORDS, "withdrawn": [{"position": 5, "video": withdrawn}]}


# The social networks' fixture accounts: the login name and password typed on
# a network's login page, the user id the network reports ("uid": Sina Weibo's
# numeric id, QQ's and Tencent Weibo's open id, Renren's id) and the screen
# name. Sina Weibo's official account has the user id of the settings.
CONFIG = os.path.join(HERE, "..", "..", "resources", "Config.plist")


def open_id(user):
    return hashlib.md5(("open-id:" + user).encode()).hexdigest().upper()


def social_accounts():
    with open(CONFIG, "rb") as f:
        official = plistlib.load(f)["Settings"]["SNS"]["Sina"]["OfficialUserId"]
    def account(network, user, password, uid, name):
        return {"network": network, "user": user, "password": password, "uid": uid, "name": name}
    return [
        account("sina", "weibo_tester", "sina1234", "2301234567", "微博测试员"),
        account("sina", "weibo_fan", "fan5678", "2307654321", "澜粉小号"),
        account("sina", "krm_official", "official1", official, "澜声坊"),
        account("qq", "10001", "qq1234", open_id("10001"), "QQ测试员"),
        account("qq", "10002", "qq5678", open_id("10002"), "企鹅小号"),
        account("tencent", "t_tester", "tx1234", open_id("t_tester"), "腾讯测试员"),
        account("tencent", "t_fan", "tx5678", open_id("t_fan"), "腾讯小号"),
        account("renren", "renren@krm.test", "rr1234", "600001", "人人测试员"),
        account("renren", "friend@krm.test", "rr5678", "600002", "人人小号"),
    ]


def write(name, value):
    # One object a line: small, and a diff shows which row changed.
    lines = [json.dumps(v, ensure_ascii=False, separators=(",", ":")) for v in value]
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join(lines) + "\n]\n")


if __name__ == "__main__":
    main()
