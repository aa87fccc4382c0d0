// Contact sheet for the game's sprites: checks that every assets/sprites/*.svg stays inside
// the SVG subset that SDL2_image's rasteriser (nanosvg) draws, that it loads with IMG_Load
// and draws something, and renders them all into one PNG for review: each sprite large with
// its name, then each again at the size a phone shows it.
//
// Built with the window front end (target contact_sheet); the tests run the last two:
//   build/contact_sheet assets/sprites docs/screenshots/sprites.png   (exit 1 on any fault)
//   build/contact_sheet --check assets/sprites                        (checks only)
//   build/contact_sheet --self-test                                   (checks the checker)
//
// nanosvg ignores what it does not understand instead of failing, so a <text>, a <style>
// block or a misspelt gradient id would silently draw wrong in the game; the subset check is
// what turns that into an error here.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kAllowedElements = {
    "svg",      "g",       "defs",           "path",           "rect", "circle", "ellipse", "line",
    "polyline", "polygon", "linearGradient", "radialGradient", "stop", "title",  "desc"};

std::string attr(xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string s(reinterpret_cast<char*>(v));
  xmlFree(v);
  return s;
}

bool has_attr(xmlNode* n, const char* name) {
  return xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// A length such as "128" or "128px"; anything else (percentages, em) is not one nanosvg
// turns into the picture's pixel size.
bool positive_length(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  std::string rest(end);
  return v > 0 && (rest.empty() || rest == "px");
}

// The paints these files use: hex colours, none and gradients. Named colours and typos
// such as "#12345" would fall back to black in the game without a word.
bool paint_ok(const std::string& v) {
  if (v == "none" || v.rfind("url(", 0) == 0) return true;
  if (v.size() != 4 && v.size() != 7) return false;
  if (v[0] != '#') return false;
  return std::all_of(v.begin() + 1, v.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

void collect_ids(xmlNode* n, std::set<std::string>& gradients, std::set<std::string>& all) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    std::string id = attr(n, "id");
    if (!id.empty()) {
      all.insert(id);
      std::string name(reinterpret_cast<const char*>(n->name));
      if (name == "linearGradient" || name == "radialGradient") gradients.insert(id);
    }
    collect_ids(n->children, gradients, all);
  }
}

void check_element(xmlNode* n, const std::set<std::string>& gradients,
                   std::vector<std::string>& errors) {
  for (; n; n = n->next) {
    if (n->type == XML_COMMENT_NODE) {
      // nanosvg ends a comment at its first '>', so what follows would be read as markup:
      // a shape commented out after one would be drawn.
      std::string text = n->content ? reinterpret_cast<const char*>(n->content) : "";
      if (text.find('>') != std::string::npos) errors.push_back("a comment contains '>'");
      continue;
    }
    if (n->type != XML_ELEMENT_NODE) continue;
    std::string name(reinterpret_cast<const char*>(n->name));
    if (!kAllowedElements.count(name)) errors.push_back("element <" + name + "> is not drawn");
    for (xmlAttr* a = n->properties; a; a = a->next) {
      std::string an(reinterpret_cast<const char*>(a->name));
      xmlChar* raw = xmlNodeListGetString(n->doc, a->children, 1);
      std::string av = raw ? reinterpret_cast<char*>(raw) : "";
      xmlFree(raw);
      if (an == "style" || an == "class")
        errors.push_back("<" + name + "> uses " + an + "; use presentation attributes");
      if (an == "href") {
        // nanosvg reads gradient inheritance from "xlink:href" only.
        bool xlink = a->ns && a->ns->prefix &&
                     std::string(reinterpret_cast<const char*>(a->ns->prefix)) == "xlink";
        if (!xlink)
          errors.push_back("<" + name + "> href needs the xlink: prefix");
        else if (av.empty() || av[0] != '#' || !gradients.count(av.substr(1)))
          errors.push_back("<" + name + "> href \"" + av + "\" is not a gradient of this file");
      }
      if ((an == "fill" || an == "stroke" || an == "stop-color") && !paint_ok(av))
        errors.push_back("<" + name + "> " + an + " \"" + av +
                         "\" is not #rgb, #rrggbb, none or url(#id)");
      for (size_t at = av.find("url("); at != std::string::npos; at = av.find("url(", at + 1)) {
        size_t close = av.find(')', at);
        std::string ref =
            av.substr(at + 4, close == std::string::npos ? std::string::npos : close - at - 4);
        if (ref.empty() || ref[0] != '#' || !gradients.count(ref.substr(1)))
          errors.push_back("<" + name + "> " + an + " refers to \"" + ref +
                           "\", not a gradient of this file");
      }
    }
    check_element(n->children, gradients, errors);
  }
}

// Every reason the SVG text would not draw as authored; empty when it is fine.
std::vector<std::string> check_svg_text(const std::string& text) {
  std::vector<std::string> errors;
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "sprite.svg", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    const xmlError* e = xmlGetLastError();
    std::string why = e && e->message ? e->message : "unknown";
    while (!why.empty() && why.back() == '\n') why.pop_back();
    errors.push_back("not well-formed XML: " + why);
    return errors;
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || std::string(reinterpret_cast<const char*>(root->name)) != "svg") {
    errors.push_back("the root element is not <svg>");
  } else {
    std::istringstream vb(attr(root, "viewBox"));
    double x, y, w, h;
    if (!has_attr(root, "viewBox") || !(vb >> x >> y >> w >> h) || w <= 0 || h <= 0)
      errors.push_back("<svg> needs a viewBox with a positive width and height");
    if (!positive_length(attr(root, "width")) || !positive_length(attr(root, "height")))
      errors.push_back("<svg> needs a width and height in pixels");
    std::set<std::string> gradients, all;
    collect_ids(root, gradients, all);
    check_element(root, gradients, errors);
  }
  xmlFreeDoc(doc);
  return errors;
}

bool read_file(const fs::path& p, std::string& out) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  out.clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return true;
}

// Whether any pixel of the surface is not fully transparent.
bool draws_something(SDL_Surface* s) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!c) return false;
  bool any = false;
  for (int y = 0; y < c->h && !any; ++y) {
    auto* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
    for (int x = 0; x < c->w; ++x)
      if (row[x * 4 + 3] != 0) {
        any = true;
        break;
      }
  }
  SDL_FreeSurface(c);
  return any;
}

struct Sprite {
  std::string name;
  fs::path path;
  int w = 0, h = 0;  // natural size, as IMG_Load draws it
};

// Every file's faults as "name: reason" lines; the sprites that loaded go to `ok`.
std::vector<std::string> check_dir(const fs::path& dir, std::vector<Sprite>& ok) {
  std::vector<std::string> faults;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) faults.push_back(dir.string() + ": no .svg files");
  for (const auto& p : files) {
    std::string name = p.stem().string(), text;
    if (!read_file(p, text)) {
      faults.push_back(name + ": cannot read");
      continue;
    }
    std::vector<std::string> errs = check_svg_text(text);
    SDL_Surface* s = IMG_Load(p.c_str());
    if (!s)
      errs.push_back(std::string("IMG_Load failed: ") + IMG_GetError());
    else if (!draws_something(s))
      errs.push_back("IMG_Load draws nothing");
    for (const auto& e : errs) faults.push_back(name + ": " + e);
    if (s && errs.empty()) ok.push_back({name, p, s->w, s->h});
    if (s) SDL_FreeSurface(s);
  }
  return faults;
}

// The sprite drawn by the rasteriser itself at `box` pixels on its longer side, so small
// sizes are as crisp as the game can make them.
SDL_Surface* load_fitted(const Sprite& sp, int box) {
  int w = box, h = box;
  if (sp.w > sp.h) h = std::max(1, box * sp.h / sp.w);
  if (sp.h > sp.w) w = std::max(1, box * sp.w / sp.h);
  SDL_RWops* rw = SDL_RWFromFile(sp.path.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

void blit_centered(SDL_Surface* src, SDL_Surface* dst, int cx, int cy) {
  SDL_Rect r{cx - src->w / 2, cy - src->h / 2, src->w, src->h};
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(src, nullptr, dst, &r);
}

void label(TTF_Font* font, SDL_Surface* dst, const std::string& text, int cx, int top) {
  if (!font) return;
  SDL_Surface* t = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{250, 250, 240, 255});
  if (!t) return;
  SDL_Rect r{cx - t->w / 2, top, t->w, t->h};
  SDL_BlitSurface(t, nullptr, dst, &r);
  SDL_FreeSurface(t);
}

int render_sheet(const std::vector<Sprite>& sprites, const fs::path& out) {
  const int cols = 10, cell_w = 140, cell_h = 158, big = 120;  // large section
  const int small_cols = 20, small_cell = 70, small = 48;      // phone-size section
  const int rows = (static_cast<int>(sprites.size()) + cols - 1) / cols;
  const int small_rows = (static_cast<int>(sprites.size()) + small_cols - 1) / small_cols;
  const int width = std::max(cols * cell_w, small_cols * small_cell);
  const int gap = 24;
  const int height = rows * cell_h + gap + small_rows * small_cell;

  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!sheet) return std::fprintf(stderr, "cannot make the sheet: %s\n", SDL_GetError()), 1;
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0x6f, 0x9f, 0x4c, 0xff));
  SDL_Rect band{0, rows * cell_h, width, gap + small_rows * small_cell};
  SDL_FillRect(sheet, &band, SDL_MapRGBA(sheet->format, 0x7c, 0xad, 0x52, 0xff));

  TTF_Font* font = nullptr;
  if (TTF_Init() == 0) font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12);
  if (!font) std::fprintf(stderr, "no label font; the sheet has no names\n");

  for (size_t i = 0; i < sprites.size(); ++i) {
    int cx = static_cast<int>(i % cols) * cell_w + cell_w / 2;
    int top = static_cast<int>(i / cols) * cell_h;
    if (SDL_Surface* s = load_fitted(sprites[i], big)) {
      blit_centered(s, sheet, cx, top + 8 + big / 2);
      SDL_FreeSurface(s);
    }
    label(font, sheet, sprites[i].name, cx, top + big + 14);
  }
  for (size_t i = 0; i < sprites.size(); ++i) {
    int cx = static_cast<int>(i % small_cols) * small_cell + small_cell / 2;
    int cy = rows * cell_h + gap + static_cast<int>(i / small_cols) * small_cell + small_cell / 2;
    if (SDL_Surface* s = load_fitted(sprites[i], small)) {
      blit_centered(s, sheet, cx, cy);
      SDL_FreeSurface(s);
    }
  }
  if (font) TTF_CloseFont(font);
  TTF_Quit();
  int rc = 0;
  if (IMG_SavePNG(sheet, out.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), IMG_GetError());
    rc = 1;
  }
  SDL_FreeSurface(sheet);
  return rc;
}

// The checker's own cases: each text and the fault it must (or must not) report.
int self_test() {
  const std::string head =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" )svg";
  const std::string ok_root = head + R"svg(viewBox="0 0 64 64">)svg";
  struct Case {
    const char* what;
    std::string text;
    const char* expect;  // a part of the first fault, or "" for none
  } cases[] = {
      {"plain shapes", ok_root + R"svg(<circle cx="32" cy="32" r="20" fill="#fff"/></svg>)svg", ""},
      {"gradient in use",
       ok_root +
           R"svg(<defs><radialGradient id="g"><stop offset="0" stop-color="#fff"/>)svg"
           R"svg(</radialGradient></defs><rect width="64" height="64" fill="url(#g)"/></svg>)svg",
       ""},
      {"gradient inheriting another",
       head +
           R"svg(xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 64 64">)svg"
           R"svg(<defs><linearGradient id="a"/><linearGradient id="b" xlink:href="#a"/></defs>)svg"
           R"svg(<rect width="9" height="9" stroke="url(#b)"/></svg>)svg",
       ""},
      {"href without xlink",
       ok_root + R"svg(<defs><linearGradient id="a"/><linearGradient id="b" href="#a"/></defs>)svg"
                 R"svg(</svg>)svg",
       "xlink"},
      {"short hex colour", ok_root + R"svg(<circle r="3" fill="#abc" stroke="#a0b0c0"/></svg>)svg",
       ""},
      {"mistyped colour", ok_root + R"svg(<circle r="3" fill="#12345"/></svg>)svg", "fill"},
      {"named colour", ok_root + R"svg(<circle r="3" stroke="red"/></svg>)svg", "stroke"},
      {"unclosed element", ok_root + R"svg(<g><circle r="3"/></svg>)svg", "not well-formed"},
      {"style block", ok_root + R"svg(<style>circle{fill:red}</style></svg>)svg", "<style>"},
      {"style attribute", ok_root + R"svg(<circle r="3" style="fill:red"/></svg>)svg",
       "uses style"},
      {"text", ok_root + R"svg(<text x="1" y="9">hi</text></svg>)svg", "<text>"},
      {"clip path", ok_root + R"svg(<clipPath id="c"/></svg>)svg", "<clipPath>"},
      {"embedded image", ok_root + R"svg(<image href="x.png"/></svg>)svg", "<image>"},
      {"misspelt gradient", ok_root + R"svg(<rect width="9" height="9" fill="url(#gg)"/></svg>)svg",
       "not a gradient"},
      {"external reference",
       head + R"svg(xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 64 64">)svg"
              R"svg(<defs><linearGradient id="a" xlink:href="other.svg#a"/></defs></svg>)svg",
       "not a gradient"},
      {"no viewBox", head + R"svg(><circle r="3"/></svg>)svg", "viewBox"},
      {"empty viewBox", head + R"svg(viewBox="0 0 0 64"><circle r="3"/></svg>)svg", "viewBox"},
      {"size in percent",
       R"svg(<svg width="100%" height="64" viewBox="0 0 64 64"><circle r="3"/></svg>)svg", "width"},
      {"not an svg", R"svg(<html/>)svg", "root"},
      {"comment with a tag end",
       ok_root + R"svg(<!-- a > b <circle r="9"/> --><circle r="3"/></svg>)svg", "comment"},
      {"plain comment",
       ok_root + R"svg(<!-- the rim, lit from the left --><circle r="3"/></svg>)svg", ""},
  };
  int failed = 0, passed = 0;
  for (const auto& c : cases) {
    auto errs = check_svg_text(c.text);
    bool good =
        *c.expect ? !errs.empty() && errs[0].find(c.expect) != std::string::npos : errs.empty();
    if (good) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s: got \"%s\"\n", c.what, errs.empty() ? "" : errs[0].c_str());
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--self-test") return self_test();
  bool check_only = !args.empty() && args[0] == "--check";
  if (check_only) args.erase(args.begin());
  if (args.size() != (check_only ? 1u : 2u)) {
    std::fprintf(stderr,
                 "usage: contact_sheet SPRITES_DIR OUT.png | --check SPRITES_DIR | --self-test\n");
    return 2;
  }
  if (SDL_Init(0) != 0 || IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "SDL start-up failed: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<Sprite> sprites;
  std::vector<std::string> faults = check_dir(args[0], sprites);
  for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
  std::printf("%zu sprites load, %zu faults\n", sprites.size(), faults.size());
  int rc = faults.empty() ? 0 : 1;
  if (!check_only && render_sheet(sprites, args[1]) != 0) rc = 1;
  IMG_Quit();
  SDL_Quit();
  return rc;
}
