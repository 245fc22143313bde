#pragma once

#include "display/common.h"
#include "display/input/key.h"

namespace display {

/// What a step looks for or points at.
struct PlayTarget {
  enum class Kind {
    Object,  ///< An active object. To be pointed at, it must be what the pointer would hit.
    Over,    ///< Where an active object is, whatever the pointer would hit there.
    Text,    ///< A text that is shown.
    Point,   ///< A place on the screen.
  };

  Kind kind = Kind::Point;
  /// The end of an object's path. For a text, the object that it must be in; empty for any.
  std::string path;
  /// A part of the text.
  std::string text;
  /// For a text, in pixels: how high its letters must stand on the screen at least, as its font's size is drawn.
  float minLetterHeight = 0;
  Vec2 point;
  /// From 1, the n-th of those that fit, in the order of the scenes: depth first, children in their order. 0 takes the
  /// first of them that can be hit.
  int nth = 0;
  /// `in 2nd Row`: an object that it must be within, the n-th of those that fit this path (0 for any). For a text, it
  /// takes the place of `path`.
  std::string within;
  int withinNth = 0;
  /// `in row "Tomato soup"`: a part of a text that its row shows. Its row is the smallest object around it that shows
  /// that text, and it fits only where that row holds no other that fits: of a list of rows alike, the one that says
  /// so.
  std::string row;
};

/// One line of a play script. Each verb uses only some of the fields.
struct PlayStep {
  enum class Verb {
    Timeout,
    Wait,
    WaitFrames,
    WaitSeconds,
    Expect,
    ExpectError,
    Click,
    Hold,
    DragTo,
    DragBy,
    Wheel,
    Type,
    Key,
    Resize,
    Screenshot,
    Quit,
  };

  int line = 0;
  std::string source;
  Verb verb = Verb::Quit;
  PlayTarget target;
  /// Wait and Expect: for the target not to be there.
  bool gone = false;
  /// Wait and Expect: for the target to lie clear of the destination on the screen, their boxes apart.
  bool clear = false;
  /// Wait and Expect: for the target's renderer to be drawn over the destination's, later in the frame.
  bool drawnOver = false;
  /// Wait and Expect: for the box round the target on the screen to take in the whole screen.
  bool covers = false;
  /// Wait and Expect: for every text shown on the screen (within the target's path, if it has one) to stand at least
  /// the target's `minLetterHeight` high, not only one that holds a given text.
  bool every = false;
  /// Click: as soon as the target is there, without letting the game settle first, as the second click of a quick
  /// double click comes.
  bool now = false;
  PlayTarget destination;
  Vec2 vector;
  float number = 0;
  std::string text;
  Key key = Key::None;
};

/// The steps that drive a run of the program; docs/tools/play_scripts.md has the language.
struct PlayScript {
  /// Throws an error that names the first bad line.
  static PlayScript Parse(std::string name, std::string_view text);

  std::string name;
  std::vector<PlayStep> steps;
  /// Milliseconds that the clocks of the game and its server must be ahead (`clock-offset 8h`): the script finds
  /// an absence gone by. Whoever starts the game starts both so; the game refuses to play it otherwise.
  std::optional<int64_t> clockOffset;
  // What whoever plays a script after another must arrange; the game itself takes no notice of them.
  /// The script whose data folder and server this one goes on with (`after farm.play`); empty for none, when
  /// `NAME_again.play` goes on from `NAME.play`.
  std::string after;
  /// The data folder of another player on the same server (`device friend`); empty for the usual one.
  std::string device;
  /// Whether the server is started again before this script (`restart-server`).
  bool restartsServer = false;
  /// The language that the device speaks (`locale zh_CN.UTF-8`); empty for English.
  std::string locale;
};

}  // namespace display
