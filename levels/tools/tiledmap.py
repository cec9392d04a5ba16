"""Writes orthogonal maps the way Tiled 1.8.2 saves them (TMX, CSV tile data, external tileset).

A Map is a grid of tile characters (rows from the top, as Tiled counts them) and a list of objects
in Tiled pixels (y down). The tile characters of the demo tileset (levels/tiles.tsx):

  '#' ground (its top tile where the cell above is open)   'B' brick   '=' one-way plank
  'H' ladder   '|' bumper (written to the hidden "Bumpers" layer)   ':' back wall   '"' grass
"""
from xml.sax.saxutils import quoteattr

TILE = 16
GID = {"#": 1, "B": 3, "=": 4, "H": 5, "|": 6, ":": 7, '"': 8}
SOLID = "#B"


class Ref:
    """An object property pointing at the object of this name."""

    def __init__(self, name):
        self.name = name


class File:
    """A file property (a path relative to the map)."""

    def __init__(self, path):
        self.path = path


class Map:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.cells = [["."] * width for _ in range(height)]
        self.objects = []  # dicts: id, name, type, x, y, w, h, point, props, layer
        self.properties = {}
        self.background = None  # "#rrggbb": the map's background colour
        self.backdrop = None    # an image layer under the ground: dict of source, w, h, offsety, parallaxx

    # ---- tiles
    def fill(self, x0, y0, x1, y1, ch):
        """Fills columns x0..x1-1 of rows y0..y1-1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.cells[y][x] = ch

    def at(self, x, y):
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.cells[y][x]
        return "."

    # ---- objects
    def add(self, kind, x, y, w=0, h=0, name="", layer="Objects", **props):
        """An object at Tiled pixel (x, y); w = h = 0 makes a point."""
        o = {"id": len(self.objects) + 1, "name": name, "type": kind, "x": x, "y": y, "w": w, "h": h,
             "props": props, "layer": layer}
        self.objects.append(o)
        return o

    def stand(self, kind, col, row, name="", **props):
        """A point object standing on the floor whose top is row `row`, centred in column `col`."""
        return self.add(kind, col * TILE + TILE // 2, row * TILE, name=name, **props)

    def box(self, kind, col, row, cols, w_px, h_px, name="", **props):
        """A rectangle w_px x h_px whose bottom sits on the top of row `row`, centred on the
        `cols` columns from `col`."""
        cx = col * TILE + cols * TILE / 2
        return self.add(kind, cx - w_px / 2, row * TILE - h_px, w_px, h_px, name=name, **props)

    def hang(self, kind, col, row, cols, w_px, h_px, name="", **props):
        """A rectangle whose top is the top of row `row` (platforms hanging in the air)."""
        cx = col * TILE + cols * TILE / 2
        return self.add(kind, cx - w_px / 2, row * TILE, w_px, h_px, name=name, **props)

    # ---- writing
    def _gid(self, x, y, layer):
        ch = self.cells[y][x]
        if layer == "Bumpers":
            return GID["|"] if ch == "|" else 0
        if ch == "|" or ch not in GID:
            return 0
        if ch == "#" and self.at(x, y - 1) not in SOLID:
            return 2  # the ground's top tile
        return GID[ch]

    def _csv(self, layer):
        rows = []
        for y in range(self.height):
            rows.append(",".join(str(self._gid(x, y, layer)) for x in range(self.width)))
        return ",\n".join(rows)

    @staticmethod
    def _number(v):
        if isinstance(v, float) and v.is_integer():
            return str(int(v))
        return repr(v) if isinstance(v, float) else str(v)

    def _property(self, name, value, indent):
        pad = " " * indent
        if isinstance(value, bool):
            return f'{pad}<property name={quoteattr(name)} type="bool" value="{str(value).lower()}"/>\n'
        if isinstance(value, int):
            return f'{pad}<property name={quoteattr(name)} type="int" value="{value}"/>\n'
        if isinstance(value, float):
            return f'{pad}<property name={quoteattr(name)} type="float" value="{self._number(value)}"/>\n'
        if isinstance(value, Ref):
            target = [o for o in self.objects if o["name"] == value.name]
            if len(target) != 1:
                raise ValueError(f"reference to {value.name!r}: {len(target)} objects have that name")
            return f'{pad}<property name={quoteattr(name)} type="object" value="{target[0]["id"]}"/>\n'
        if isinstance(value, File):
            return f'{pad}<property name={quoteattr(name)} type="file" value={quoteattr(value.path)}/>\n'
        return f'{pad}<property name={quoteattr(name)} value={quoteattr(str(value))}/>\n'

    def _properties(self, props, indent):
        if not props:
            return ""
        pad = " " * indent
        # Tiled writes properties sorted by name.
        body = "".join(self._property(k, props[k], indent + 1) for k in sorted(props))
        return f"{pad}<properties>\n{body}{pad}</properties>\n"

    def tmx(self, object_layers=("Objects",), template_layers=("Templates",)):
        layers = [l for l in object_layers]
        for o in self.objects:
            if o["layer"] not in layers:
                layers.append(o["layer"])
        next_layer = 3 + len(layers)
        backdrop_id = next_layer
        if self.backdrop:
            next_layer += 1
        background = f' backgroundcolor="{self.background}"' if self.background else ""
        out = ['<?xml version="1.0" encoding="UTF-8"?>\n',
               f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
               f'width="{self.width}" height="{self.height}" tilewidth="{TILE}" tileheight="{TILE}" '
               f'infinite="0"{background} nextlayerid="{next_layer}" nextobjectid="{len(self.objects) + 1}">\n']
        out.append(self._properties(self.properties, 1))
        out.append(' <tileset firstgid="1" source="tiles.tsx"/>\n')
        if self.backdrop:
            b = self.backdrop
            out.append(f' <imagelayer id="{backdrop_id}" name="Backdrop" offsetx="0" offsety="{b["offsety"]}" '
                       f'parallaxx="{self._number(b["parallaxx"])}" repeatx="1">\n'
                       f'  <image source="{b["source"]}" width="{b["w"]}" height="{b["h"]}"/>\n </imagelayer>\n')
        for lid, name, visible in ((1, "Ground", True), (2, "Bumpers", False)):
            vis = "" if visible else ' visible="0"'
            out.append(f' <layer id="{lid}" name="{name}" width="{self.width}" height="{self.height}"{vis}>\n')
            out.append(f'  <data encoding="csv">\n{self._csv(name)}\n</data>\n </layer>\n')
        for index, name in enumerate(layers):
            objs = [o for o in self.objects if o["layer"] == name]
            is_template = name in template_layers
            vis = ' visible="0"' if is_template else ""
            out.append(f' <objectgroup id="{3 + index}" name="{name}"{vis}>\n')
            if is_template:
                out.append(self._properties({"isTemplate": True}, 2))
            for o in objs:
                attrs = f'id="{o["id"]}"'
                if o["name"]:
                    attrs += f' name={quoteattr(o["name"])}'
                if o["type"]:
                    attrs += f' type={quoteattr(o["type"])}'
                attrs += f' x="{self._number(float(o["x"]))}" y="{self._number(float(o["y"]))}"'
                point = o["w"] == 0 and o["h"] == 0
                if not point:
                    attrs += f' width="{self._number(float(o["w"]))}" height="{self._number(float(o["h"]))}"'
                props = self._properties(o["props"], 3)
                if not props and not point:
                    out.append(f"  <object {attrs}/>\n")
                    continue
                out.append(f"  <object {attrs}>\n{props}")
                if point:
                    out.append("   <point/>\n")
                out.append("  </object>\n")
            out.append(" </objectgroup>\n")
        out.append("</map>\n")
        return "".join(out)
