// usage.cpp: the usage text of znsshot.
#include "host/cli/arguments.h"

namespace znsshot::cli {

std::string UsageText() {
  return R"(usage:
  znsshot snap   [SOURCE...] [--at TIME | --frame N] [--mode next|keep|pool] [--size SIZE] [OUTPUT]
  znsshot series [SOURCE...] (--start TIME | --frame N) --every TIME --count N [--size SIZE] [OUTPUT]
  znsshot series [SOURCE...] --count N --spread [--size SIZE] [OUTPUT]
  znsshot sprites [SOURCE...] [--every TIME] [--tile SIZE] [--grid CxR] [--format F] [-o INDEX.vtt]
  znsshot sheet  [SOURCE...] [--grid CxR] [--width W] [OUTPUT]
  znsshot info   [SOURCE] [--json]
  znsshot register | unregister | filters
  znsshot log on|off

SOURCE    pattern (the default: a moving 640x480 test pattern, 30 frames per second, 10 s long),
          FILE --input-size WxH [--fps F] [--uyvy]   raw packed YUY2 (or UYVY) frames, F default 30,
          or a video file FFmpeg can decode (Linux), shown as a viewer sees it:
            --no-autorotate            keep the stored orientation
            --deinterlace auto|on|off  auto (default): when the stream says it is interlaced
            --tonemap auto|off         auto (default): HDR mapped to SDR
          Several sources are taken one after the other; one that fails is reported and the rest go on.
          Words after -- are sources, even those that start with '-'.
TIME      counts from the stream's first frame: 12, 12.5, 12.5s, 400ms, 1:02.5 or 1:00:02.5; a share
          of the stream's length: 50%; before its end: -5 or -0:05 (5 s before the end); 100% and -0
          are the last frame. Times are exact to 100 ns.
--frame   the Nth frame from 0, counting the frames as they are decoded from the start.
--mode    which frame the filter hands out, and how it gets it:
            pool (default)  the frame showing at the time (the one whose interval holds it), from the
                            filter's history of recent frames;
            keep            the last frame the filter kept up to the time (every frame is kept);
            next            the next frame to reach the filter once the stream stands at the time.
          All three give the same picture on an ordinary file; they differ in what they exercise.
--size    the picture's size, box-scaled, up to 16384x16384: WxH exactly; W, Wx or xH that side, the
          other from the display aspect. Default the display size (the sample aspect applied).
--spread  N pictures spread over the whole stream, in the middles of N equal parts.
sprites   preview sprites for a web player's seek bar: a tile every --every (default 10 s, whole
          milliseconds) from 0 to the end, each --tile SIZE (default 160 wide, the height from the
          display aspect), packed row by row onto sheets of --grid CxR tiles (default 10x10) named
          after the index: thumbs-1.jpg, thumbs-2.jpg, ..., in --format bmp|png|jpg|webp (default
          jpg); the last sheet holds only the rows its tiles use. The index (-o, default thumbs.vtt;
          {name}-thumbs.vtt with several sources) is a WebVTT file with one cue per tile, from k x S
          to (k + 1) x S (the last to the stream's end), naming thumbs-K.jpg#xywh=x,y,w,h relative to
          its folder; it is written last, only when every sheet is, and replaces an old one whole.
          --json: one line per sheet, with its tiles' places, cue times and frames.
sheet     a contact sheet: C x R pictures (--grid, default 4x4) in the middles of C x R equal parts of
          the stream, taken in one pass and laid out row by row under a header line (the file's name,
          length, stored and display size, codec), each labelled with its time (H:MM:SS). The sheet
          is exactly --width W pixels wide (default 1280), its pictures in the display shape. Default
          -o {name}-sheet.jpg; --json: one line for the sheet, with each picture's time, frame and
          place.

OUTPUT    -o NAME   the picture's file; its extension gives the format: .bmp, .png, .jpg (.jpeg)
                    or .webp. Placeholders: {name} (the source's file name without folder and
                    extension), {index} (the picture's number from 1, zero-padded), {ms} (its time in
                    milliseconds), {rt} (in 100 ns units). Default snapshot.bmp (snap) and
                    series-{index}.bmp (series); with several sources {name}.bmp and
                    {name}-{index}.bmp, and a name without {name} is refused.
          -o -      snap and sheet: the picture to the standard output (a pipe or a file, not a terminal),
                    in --format bmp|png|jpg|webp (default png).
          --quality Q   1 to 100 for .jpg (default 90) and .webp (default 80).
          -n, --no-clobber   keep a file that exists and report it as skipped; -y, --overwrite (the
                    default) replaces it whole. A failed write leaves no partial file and loses no
                    old one.
          --json    one JSON line per picture written on the standard output (path, time asked,
                    frame_start and frame_end of the frame the filter saw, width, height, mode; times
                    in seconds); the "wrote" lines go to the standard error then.
Exit codes: 0 done (skipped files included), 1 the work failed (with several sources: any of them),
2 a fault in the command line or its values (a time past the end of the stream included), 130 or
143 after an interrupt (Ctrl-C, or SIGTERM).
)";
}

}  // namespace znsshot::cli
