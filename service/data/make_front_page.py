#!/usr/bin/env python3
"""Writes front_page.json, the home page's editorial picks, from the MVs and
playlists that make_fixtures.py wrote beside it (run that one first).

Every type the client knows, in the service's order, and one type it does not
know. "VIDEO" picks are fixture MVs (their artist as "description", their
playable address as "url"), "PLAYLIST" picks fixture playlists; the other types
carry an http address. Posters live on the image host under /img/home/; tests
and the shell make some of them fail with the stand-in's scripted faults.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
POSTER = "http://img.krm.test/img/home/%d.png"


def read(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return json.load(f)


def mv_pick(mv):
    return {"id": mv["id"], "type": "VIDEO", "title": mv["title"], "description": mv["artistName"],
            "url": mv["url"]}


def front_page(mvs, playlists):
    by_id = {m["id"]: m for m in mvs}
    playlist = playlists[0]
    picks = [
        mv_pick(by_id[100002]),
        {"id": playlist["id"], "type": "PLAYLIST", "title": playlist["title"],
         "description": playlist["description"], "url": ""},
        {"id": 301, "type": "AD", "title": "夏日音乐节门票开售", "description": "早鸟票限时八折",
         "url": "http://ad.krm.test/summer-festival"},
        {"id": 302, "type": "ANNOUNCEMENT", "title": "新版客户端上线", "description": "播放更流畅，缓存更省空间",
         "url": "http://www.krm.test/notice/302"},
        {"id": 303, "type": "ACTIVITY", "title": "MV翻唱大赛", "description": "上传你的作品赢取大奖",
         "url": "http://event.krm.test/cover-contest"},
        {"id": 304, "type": "LIVE", "title": "今晚八点现场直播", "description": "敬请期待",
         "url": "http://live.krm.test/tonight"},
        mv_pick(by_id[100075]),
    ]
    for n, pick in enumerate(picks, 1):
        pick["posterPic"] = POSTER % n
    keys = ["id", "type", "title", "description", "posterPic", "url"]
    return [{k: p[k] for k in keys} for p in picks]


def main():
    picks = front_page(read("mvs.json"), read("playlists.json"))
    lines = [json.dumps(p, ensure_ascii=False, separators=(",", ":")) for p in picks]
    with open(os.path.join(HERE, "front_page.json"), "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join(lines) + "\n]\n")


if __name__ == "__main__":
    main()
