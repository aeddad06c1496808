#!/usr/bin/env python3
"""Writes a deep and a long seed input for every fuzz target that reads text of some nesting or length:
OUT/<target>/deep-* and OUT/<target>/long-*. scripts/fuzz runs it into build/fuzz/seeds before fuzzing, so
libFuzzer starts from inputs of the sizes the readers meet (answers and bundles of hundreds of kilobytes,
texts nested past the JSON depth limit) instead of growing them from the few-kilobyte seeds of
fuzz/corpus/.

Each input keeps its target's layout (the leading bytes that choose a path or give lengths, see the target's
header comment). Deep inputs nest 20,000 brackets (or elements), past the readers' limit of 256 levels; long
ones are documents of their kind with thousands of entries, near the target's -max_len.

    fuzz/make_seeds.py OUT
"""

import json
import os
import struct
import sys
import zlib

DEEP = 20000
# A JSON text of about 40 KB nested DEEP levels: {"a": [[[...0...]]], "b": 1}.
DEEP_JSON = '{"a":' + "[" * DEEP + "0" + "]" * DEEP + ',"b":1}'


def text(s):
    return s.encode("utf-8")


def deep_inside(document, key):
    """The JSON text of `document` with the value of `key` replaced by DEEP nested arrays."""
    marker = "__DEEP__"
    document = dict(document)
    document[key] = marker
    return json.dumps(document).replace('"' + marker + '"', "[" * DEEP + "0" + "]" * DEEP)


def realworld(i):
    return {
        "loadList": [{"assetName": "realworld", "bundleUrl": "bundles/w%d.bundle" % i, "uploadTime": "1"}],
        "utm": "51",
        "utmOffset": [351200 + i, 3456780],
        "gpsCoverBox": [{"point": [121.4 + i * 1e-4, 31.2]}, {"point": [121.5 + i * 1e-4, 31.3]}],
        "modelCoverBox": [{"point": [0, 0, 0]}, {"point": [10, 5, 10]}],
    }


def load_list(n, prefix="bundles/b"):
    return [{"assetName": "digital%d" % i, "bundleUrl": "%s%d.bundle" % (prefix, i), "uploadTime": "1"}
            for i in range(n)]


def wav(seconds_bytes):
    data = bytes((i * 37) & 0xFF for i in range(seconds_bytes))
    fmt = struct.pack("<HHIIHH", 1, 1, 16000, 32000, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" + b"fmt " +
            struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def png(width, height):
    raw = b"".join(b"\x00" + bytes(((x * 7 + y * 13) * 2654435761 >> 13) & 0xFF for x in range(width * 3))
                   for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 0)) + chunk(b"IEND", b""))


def bundle(manifest, blobs=b""):
    body = manifest.encode("utf-8") + blobs
    header = b"VSSABNDL" + struct.pack("<IIQII", 1, len(manifest.encode("utf-8")), 32 + len(body),
                                        zlib.crc32(body), 0)
    return header + body


def node(name, children):
    return {"name": name, "active": True, "layer": 0, "tag": "Untagged", "static": False,
            "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1], "components": [],
            "children": children}


def deep_tree(levels):
    tree = node("leaf", [])
    for i in range(levels):
        tree = node("n%d" % i, [tree])
    return tree


def bundle_seeds():
    # Deep: a tree nested past the depth limit; a tree of 120 levels (240 JSON levels) stays inside it and
    # is built, cloned and written again. Long: 1,000 objects side by side.
    manifest = lambda assets: json.dumps({"format": "vessa-bundle", "bundle": "seed", "assets": assets,
                                          "blobs": []})
    over = manifest([{"name": "deep", "type": "object", "root": "__T__"}]).replace('"__T__"', DEEP_JSON)
    inside = manifest([{"name": "deep", "type": "object", "root": deep_tree(120)}])
    wide = manifest([{"name": "wide", "type": "object",
                      "root": node("wide", [node("c%d" % i, []) for i in range(1000)])}])
    return {"deep-json": bundle(over), "deep-tree-inside-the-limit": bundle(inside), "long-wide-tree": bundle(wide)}


def seeds():
    s = {}
    s["localisation_answer"] = {
        "deep-transfer": b"\x00" + text(DEEP_JSON),
        "deep-pose": b"\x00" + text('{"payload":{"content":[{"status":"succeeded","pose":' + DEEP_JSON + "}]}}"),
        "long-information": b"\x00" + text(json.dumps({"payload": {"content": [
            {"status": "failed", "information": "dark " * 40000}]}})),
    }
    page = lambda n: {"retCode": "0", "resourceList": [
        {"resourceName": "site%d/realworld" % i, "json": json.dumps(realworld(i)), "resourceType": "1"}
        for i in range(n)], "nextStartIndex": ""}
    s["resource_list"] = {
        "deep-page": b"\x01\x00" + text(deep_inside({"retCode": "0", "nextStartIndex": ""}, "resourceList")),
        "deep-description": b"\x01\x00" + text(json.dumps({"retCode": "0", "resourceList": [
            {"resourceName": "deep/realworld", "json": DEEP_JSON, "resourceType": "1"}]})),
        "long-page": b"\x01\x00" + text(json.dumps(page(800))),
    }
    s["world_description"] = {
        "deep-realworld": b"\x01" + text(deep_inside(realworld(0), "gpsCoverBox")),
        "long-digital": b"\x00" + text(json.dumps({"loadList": load_list(2500), "gpsCoverBox": realworld(0)[
            "gpsCoverBox"], "videoList": [{"assetName": "v%d" % i, "bundleUrl": "http://h/v%d.mp4" % i}
                                          for i in range(500)]})),
    }
    poi = lambda i: {"title": "P%d" % i, "utmX": str(351200 + i), "utmY": 3456780, "utmZ": 4, "titleKeyword": "p",
                     "otherAttrs": {"objectId": "p%d" % i}, "poiContent": {"description": "d" * 40}}
    s["poi_page"] = {
        "deep": text(deep_inside({"nextStartIndex": "10"}, "poiList")),
        "long": text(json.dumps({"poiList": [poi(i) for i in range(4000)], "nextStartIndex": "4000"})),
    }
    s["content_bundle"] = bundle_seeds()
    s["obj_reader"] = {
        "long": text("".join("v %d %d %d\nvt 0.5 0.5\nvn 0 1 0\n" % (i, i % 7, i % 11) for i in range(12000)) +
                     "".join("f %d/%d/%d %d/%d/%d %d/%d/%d\n" % ((i, i, i, i + 1, i + 1, i + 1, i + 2, i + 2, i + 2))
                             for i in range(1, 11998))),
    }
    s["cache_index"] = {
        "deep": text('<?xml version="1.0"?><data size="0">' + "<item>" * DEEP + "</item>" * DEEP + "</data>"),
        "long": text('<?xml version="1.0"?>\n<data size="%d">\n' % (5000 * 10) + "".join(
            '\t<item name="%016x" timestamp="1000" size="10" width="4" height="2" />\n' % i for i in range(3000)) +
            "</data>\n"),
    }
    s["permission_answer"] = {
        "long": text(json.dumps(["android.permission.P%d:%d" % (i, i % 2) for i in range(1800)])),
    }
    s["udp_receive"] = {
        # The most the target sends: eight datagrams from the peer of 1023 bytes each (the sender bit 0 and
        # the length's high bits 3 in the first byte, its low byte 255 in the second).
        "long": b"".join(b"\x06\xff" + bytes((i + k) & 0xFF for k in range(1023)) for i in range(8)),
    }
    s["downloaded_media"] = {
        "long-png": b"\x00" + png(480, 600),
        "long-wav": b"\x03" + wav(900000),
    }
    s["download_address"] = {
        "long": b"\x00" + text("http://127.0.0.1/" + "a/" * 30000 + "x.bundle"),
    }
    signature = text('{"retCode":"0","signature":"s\xc3\xa9ig-seed"}')
    s["signature_transfer"] = {
        "deep-transfer": b"\x00" + struct.pack("<H", len(signature)) + signature + text(DEEP_JSON),
        "deep-signature": b"\x00" + struct.pack("<H", len(DEEP_JSON)) + text(DEEP_JSON) + text("{}"),
        # A value found after a key that occurs 300,000 times more: the mask must stay linear.
        "long-masked-values": b"\x00" + struct.pack("<H", len(signature)) + signature +
                              text("signature=a" + ",a" * 300000),
    }
    route = lambda n: {"result": "0", "path": [{"x": 351200 + i * 0.5, "y": 3456780 + (i % 9), "z": 4}
                                                for i in range(n)]}
    s["route_answer"] = {
        "deep-local": b"\x00" + text(deep_inside({"result": "0"}, "path")),
        "deep-cloud": b"\x01" + text('{"retCode":"0","payload":{"content":[' + DEEP_JSON + "]}}"),
        "long-local": b"\x00" + text(json.dumps(route(5000))),
    }
    region = {"classNum2D": 12, "classNum3D": 2, "file2D": "hall_west_2d.model", "file3D": "hall_west_3d.db",
              "mapping2D": [3, 5], "mapping3D": [0, 1], "effectBundle": "hall_west_fx.bundle",
              "effectName": ["drum.unity3d", "bell.unity3d"]}
    name = b"hall_west"
    s["recognition_config"] = {
        "deep": bytes([len(name)]) + name + text(json.dumps({"hall_west": "__D__"}).replace('"__D__"', DEEP_JSON)),
        "long": bytes([len(name)]) + name + text(json.dumps(dict({"r%d" % i: region for i in range(1000)},
                                                                  hall_west=region))),
    }
    s["detect_list"] = {
        "deep": b"\x00" + text(deep_inside({"loadList": []}, "detectList")),
        "long": b"\x00" + text(json.dumps({"loadList": [], "detectList": [
            {"assetName": "region%d.json" % i, "bundleUrl": "recognition/region%d.json" % i, "uploadTime": "1"}
            for i in range(2500)]})),
    }
    switch = text('{"retCode":"0","data":{"switch":1}}')
    s["activity_answers"] = {
        "deep-switch": b"\x00" + struct.pack("<HH", len(DEEP_JSON), 2) + text(DEEP_JSON) + b"{}" + b"{}",
        "deep-participation": b"\x00" + struct.pack("<HH", len(switch), len(DEEP_JSON)) + switch + text(DEEP_JSON)
                              + b"{}",
        "long-draw": b"\x00" + struct.pack("<HH", len(switch), 2) + switch + b"{}" + text(json.dumps(
            {"result_code": "0", "lottery_result": {"award": {"award_name": "p" * 200000}}})),
    }
    schedules = [{"topic": "Meeting %d" % i, "startTime": "202104281430", "endTime": "202104281530"}
                 for i in range(3000)]
    s["iot_readings"] = {
        "deep": b"\x00" + text(deep_inside({"type": "meetingroom", "name": "Room"}, "meetingRoom")),
        "long": b"\x00" + text(json.dumps({"type": "meetingroom", "name": "Room", "meetingRoom": {
            "environment": {"temperature": "22.5"}, "schedules": schedules, "realTimePeopleNum": "4"}})),
    }
    s["asset_manifest"] = {
        "deep": b"\x01" + text('<?xml version="1.0"?><data>' + "<a>" * DEEP + "</a>" * DEEP + "</data>"),
        "long": b"\x01" + text('<?xml version="1.0"?>\n<data>\n' + "".join(
            '  <asset path="bundles/site%d_lodLow.bundle" timestamp="%d"/>\n' % (i, 1766016000000 + i)
            for i in range(3500)) + "</data>\n"),
    }
    trajectory = [{"t": i * 0.1, "position": [351200 + i * 0.05, 3456780, 5.5], "yawDeg": i % 360}
                  for i in range(1500)]
    s["scenario_file"] = {
        "deep": text(deep_inside({"sim": {"duration": 10}}, "engine")),
        "long": text(json.dumps({"sim": {"duration": 400}, "engine": {"trajectory": trajectory},
                                 "host": {"commands": [{"t": i * 0.5, "method": "startScan"} for i in range(700)]}})),
    }
    s["stored_settings"] = {
        "deep": text(deep_inside({"SlamIndex": 3}, "nested")),
        "long": text(json.dumps(dict({"key%d" % i: ("text %d" % i if i % 3 == 0 else i if i % 3 == 1 else i + 0.5)
                                      for i in range(3000)}))),
    }
    # Values of the frame file: kind 0 a text, 1 a number, 2 a key; texts of any bytes (length byte first).
    values = b""
    for i in range(2500):
        t = bytes((i * 31 + k * 17) & 0xFF for k in range(90))
        values += bytes([i % 3]) + (struct.pack("<q", i * 7919 - 10**6) if i % 3 == 1 else bytes([len(t)]) + t)
    s["frame_file"] = {"long": values}
    return s


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for target, inputs in seeds().items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in inputs.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
