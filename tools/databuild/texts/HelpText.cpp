// The help text (qorvanet.hhh) in the mark-up language. The file view turns line feeds into
// blanks, so paragraphs end with <br>; the line feeds here only keep the source readable.
// Pictures are the data set's own clips; a ball picture opens its paragraph, with the first
// line of text centred beside it.

#include "tools/databuild/texts/Texts.h"

#include <string>

// Builds the whole help text by appending to one string in reading order. The picture names come
// first, because the pic_center tags further down refer to them, and the small helpers below keep
// the mark-up of headings, paragraphs and ball entries alike. Alignment carries over from one line
// to the next, so a passage that centres its text has to switch back to justified before ordinary
// paragraphs follow.
std::string HelpText()
{
    // The helpers below capture this string by reference and append to it, so the order of the
    // calls is the order of the text.
    std::string t;
    // The line feed becomes a blank in the view, so the last word of one call and the first tag of
    // the next stay apart without a blank at either end.
    auto line = [&](const std::string& s) { t += s + "\n"; };

    // Pictures: the still ball clips (first frame) and the bonus animations (first frame).
    line("<add_clip_plain_clp/b0/02.clp> <add_clip_face1_clp/b0/13.clp> <add_clip_face2_clp/b0/24.clp>");
    // Each tag joins a short name and a clip path: here face3 stands for clp/b0/31.clp. The short
    // name is what pic_center tags use later, so renaming one here means changing its uses below
    // as well.
    line("<add_clip_face3_clp/b0/31.clp> <add_clip_face4_clp/b0/45.clp>");
    // From here on the names are the bonus balls; each is used once, as the first argument of a
    // ball() call under "Bonus balls".
    line("<add_clip_sight_clp/b1/1a.clp> <add_clip_joker_clp/b1/2a.clp> <add_clip_fire_clp/b1/3a.clp>");
    line("<add_clip_bomb_clp/b1/41.clp> <add_clip_painter_clp/b1/5a.clp> <add_clip_stone_clp/b1/6a.clp>");
    line("<add_clip_double_clp/b1/7a.clp> <add_clip_quad_clp/b1/8a.clp> <add_clip_lonely_clp/b1/10a.clp>");
    line("<add_clip_blast_clp/b1/13a.clp>");

    // A heading closes its marks in the reverse order of opening and ends with <justify>, so the
    // paragraphs after it need no alignment tag of their own. The leading <br> sets it off from
    // the text above.
    auto heading = [&](const std::string& s) {
        line("<br> <center> <font_size_20> <b> " + s + " </b> </font_size> <br> <justify>");
    };
    // One call is one paragraph. The compiler joins the neighbouring string pieces without adding
    // anything, so every piece but the last must end with a blank or two words run together.
    auto para = [&](const std::string& s) { line(s + " <br>"); };
    // A <br> with no text before it gives an empty line, since para() has already ended its own
    // paragraph.
    auto gap = [&] { line("<br>"); };
    // A ball picture opening its paragraph, a blank line after it.
    auto ball = [&](const std::string& pic, const std::string& name, const std::string& s) {
        // The picture tag has to come first, so that the bold name and the text are set beside it.
        // The name carries its own full stop, as nothing is added between it and the text.
        line("<pic_center_" + pic + "> <b> " + name + " </b> " + s + " <br>");
        gap();
    };

    // The help view draws every word with its shadow already; a "</sh>" would switch the shadow
    // off for the rest of the text.
    line("<center> <font_size_28> <b> Qorvanet </b> </font_size> <br>");
    // Still centred by the line above; the closing <justify> ends the title block.
    line("<center> <i> Shoot, match and burst the bubbles before they reach the bottom! </i> <br> <justify>");

    heading("The goal");
    // This paragraph states the rules in fixed words and numbers, such as three balls for a burst.
    // Nothing here is read from the game parameters, so a change of the rules needs a change of
    // the text too.
    para("The playing field is packed with coloured balls on a honeycomb grid, and new rows keep "
         "pushing in from the top. Shoot balls into the field: three or more of one colour that "
         "touch burst, and every ball that no longer hangs from the top row falls and bursts too. "
         "A level is won when no ball of a colour in play is left, or when only stones remain. "
         "The game is lost when a ball comes to rest in the bottom row.");

    heading("Aiming and shooting");
    para("Your ball waits on the launcher at the bottom of the field. Move the mouse to aim and "
         "click the left button to shoot. The ball flies straight, bounces off the side walls and "
         "settles into the free cell it reaches. Bank shots off a wall reach balls that are "
         "hidden behind others.");
    // Tags are kept apart from the words by blanks on both sides, also in the middle of a
    // sentence.
    para("The next ball floats in the water tank on the right, so you can plan one shot ahead. "
         "The right mouse button, <b> Esc </b> or <b> Pause </b> pauses the game; a click or any "
         "other key plays on.");

    heading("Bursts and falls");
    para("When the ball you shot joins a group of three or more balls of its colour, the whole "
         "group bursts. Everything that hung only from that group drops away. Big falls are worth "
         "far more than big groups, so aim for the balls that hold up the others.");
    para("When the last ball of a colour leaves the field, new rows come in at once, with the "
         "colours that are still in play.");

    heading("Faces");
    // The face1 picture stands for all the faces here; the row after this entry shows the others.
    ball("face1", "Balls with faces.",
         "Some balls have faces, and three touching balls with the same face burst together, "
         "whatever their colours. Beware: a ball with a face does not sit still on the launcher. "
         "After a short while it slides from wall to wall, hops up and down, or both, so shoot "
         "it quickly.");
    // The five still pictures in one centred row, the plain ball first for comparison. No text
    // goes with them, so this uses line() directly and switches back to justified itself.
    line("<center> <pic_center_plain> <pic_center_face1> <pic_center_face2> <pic_center_face3> "
         "<pic_center_face4> <br> <justify>");

    heading("Strategy and arcade games");
    para("<b> Strategy: </b> every shot that bursts nothing counts as a miss. The water in the "
         "big tank shows how many misses are left before the field moves down by a row. Each "
         "round allows one miss fewer than the last, until the cycle starts again with a full "
         "tank.");
    para("<b> Arcade: </b> the rows come with time, however well you shoot. The tank drains as "
         "the clock runs, so keep up the pace.");

    heading("Bonus balls");
    // The general rule comes first with its two exceptions, and the entries below rely on it: they
    // don't repeat that a bonus needs a burst unless it behaves in its own way.
    para("Bonus balls turn up on the launcher and in the field. Most of them carry a colour and "
         "work when they burst with a group of that colour: shoot one into its group, or burst a "
         "group that holds one. The fireball and the painter work wherever they land.");
    // para() leaves no empty line behind it as ball() does, so this one sets the first entry off
    // like the others.
    gap();
    // The first argument is the short picture name from the top of the text, the second the title
    // the reader sees; the two need not agree, as with "fire" and "Fireball."
    ball("sight", "Sight.",
         "A dotted aiming line shows the exact path of your next shots, bounces included, and "
         "the cell where the ball will land. It lasts a few shots (in the arcade game: a while); "
         "a small sight above the tank reminds you.");
    ball("joker", "Joker.",
         "The joker matches every colour. Shot into the field it can join groups of several "
         "colours at once. When it bursts, your next ball becomes a ball of the joker's colour.");
    ball("fire", "Fireball.",
         "The fireball flies straight on without bouncing and burns every ball it touches, until "
         "it leaves the field, hits a stone or lights a bomb. Aim it along a line of balls.");
    ball("bomb", "Bomb.",
         "Caught in a burst, the bomb lights its fuse. When the fuse has burned down it blows up "
         "with all six of its neighbours, and other bombs nearby catch fire too.");
    ball("painter", "Painter.",
         "The painter paints the groups it lands next to in its own colour, which can join them "
         "into one big group for your next shot. Caught in a burst, it takes its neighbouring "
         "groups with it.");
    ball("stone", "Stone.",
         "A stone never matches and never bursts. It only goes when the balls that hold it are "
         "gone and it falls. A level whose field holds nothing but stones is won.");
    ball("double", "Double score.",
         "For the next few shots (in the arcade game: for a while) every burst ball scores "
         "twice. A small sign above the tank shows while it lasts.");
    // Worded like the double score entry except for the factor and the closing advice, so a change
    // to how long the effect lasts belongs in both.
    ball("quad", "Quadruple score.",
         "For the next few shots (in the arcade game: for a while) every burst ball scores four "
         "times as much. Save your biggest shots for it!");
    ball("lonely", "Lonely-ball blast.",
         "Bursts every ball in the field that has no neighbour of its own colour: the stragglers "
         "that are hardest to reach.");
    ball("blast", "Colour blast.",
         "Bursts every ball of its colour, wherever it is in the field, connected or not.");

    heading("Scoring");
    // By this rule a burst ball on level 5 scores 5 + 2 = 7, or 14 while the score counts double,
    // and a falling ball 5 + 3 = 8. The multiplier is named for bursts only.
    para("Each ball of a burst scores the level number plus 2, times the score multiplier. Each "
         "ball that falls scores the level number plus 3 when it lands. So the later the level, "
         "the more every ball is worth. When a level is cleared, the next one starts with your "
         "score kept.");
    para("After the game, a score good enough for the top 10 asks for your name. There is a "
         "table of the best ten for each game kind and difficulty.");

    heading("Keys");
    // A tab is five blanks wide, not a tab stop: a second tab after keys of different widths
    // would start the descriptions in different columns.
    line("<left_clip> <tab> <b> F1: </b> switches the music off. <br>");
    line("<left_clip> <tab> <b> F2: </b> leaves full screen for a window. <br>");
    line("<left_clip> <tab> <b> F3: </b> stops the music and minimises the game. <br>");
    // The last key line also returns to justified text, which ends the run of <left_clip> lines.
    line("<left_clip> <tab> <b> Esc: </b> pauses the game; any other key plays on. <br> <justify>");

    heading("Options");
    // Commas and full stops stand inside the marks, as in "<i> Novice, </i>": a blank follows each
    // closing tag, so a comma after it would stand apart from its word.
    para("Open the menu with the <b> Menu </b> button on the right and choose <b> Options. </b> "
         "There you set the difficulty, <i> Novice, </i> <i> Expert </i> or <i> Master, </i> the game kind, "
         "<i> Strategy </i> or <i> Arcade, </i> and the game speed. Sound and music each have "
         "a switch and a volume. <i> Chatty </i> lets a voice comment on your shots. With "
         "<i> Autosave </i> on, a game you leave is kept and waits for you the next time.");
    para("The menu also starts a new game, shows the top 10 tables and runs a demo in which the "
         "game plays itself; a click or a key brings your own game back.");

    heading("Tips");
    para("Build groups near the top of the field: one burst there can bring down everything "
         "below it. Keep the colours you are short of in mind, and use the walls when the "
         "straight way is blocked.");
    // Centred to the end: no text follows, so nothing switches back to justified.
    line("<br> <center> <i> Have fun! </i> <br>");
    return t;
}
