#!/usr/bin/env python3
"""Writes the stand-in service's fixture catalogue (the *.json files beside it).

Deterministic: the same run always writes the same files. Run it again after
changing the word lists or counts, and commit the JSON together with it.
"""
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
IMG = "http://img.krm.test/img"
MEDIA = "http://media.krm.test/mv"

AREAS = [("ML", "内地"), ("HT", "港台"), ("US", "欧美"), ("KR", "韩国"), ("JP", "日本")]
MVS_PER_AREA = [72, 66, 70, 64, 61]

FAMILY = "王李张刘陈杨黄赵周吴徐孙朱马胡郭林何高罗"
GIVEN = ["小雨", "子豪", "嘉欣", "志明", "美玲", "天佑", "雅婷", "俊杰", "思远", "晓东", "可欣", "一鸣"]
BANDS = ["星光乐队", "夜航船", "青柠乐团", "北纬三十度", "白日梦组合", "海风少年"]
ADJ = ["夏日的", "遥远的", "最后的", "温柔的", "孤单的", "闪亮的", "安静的", "勇敢的", "透明的", "漫长的"]
NOUN = ["回忆", "约定", "旅行", "星空", "心跳", "晚风", "告白", "雨季", "微笑", "誓言", "城市", "梦想"]
SUFFIX = ["", "", "", " (Live)", " (官方版)", " (舞蹈版)"]
PL_WORDS = ["午后咖啡", "深夜电台", "运动必备", "怀旧金曲", "雨天慢歌", "周末派对", "旅途歌单", "学习专注"]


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

    periods = []
    for year in (2012, 2013):
        for week in range(1, 53 if year == 2012 else 21):
            periods.append({"year": year, "no": week, "title": "%d年第%d期" % (year, week)})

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

    write("areas.json", [{"code": c, "name": n} for c, n in AREAS])
    write("artists.json", artists)
    write("mvs.json", mvs)
    write("playlists.json", playlists)
    write("chart_periods.json", periods)
    write("users.json", users)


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


def write(name, value):
    # One object a line: small, and a diff shows which row changed.
    lines = [json.dumps(v, ensure_ascii=False, separators=(",", ":")) for v in value]
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join(lines) + "\n]\n")


if __name__ == "__main__":
    main()
