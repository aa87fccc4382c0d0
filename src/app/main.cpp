/*
 * Parses the command line, then runs the game unless parsing already settled the exit code.
 */
#include "app/options.h"

int main(int argc, char** argv) {
  app::Options opt;
  int code = app::parse_options(argc, argv, opt);
  if (code >= 0) return code;
  return app::run(opt, argv[0]);
}
