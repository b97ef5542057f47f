/*
 * Runs real host programs and one registered built-in through HostCommandRunner over drive D
 * mapped to a temporary directory, then checks the files left behind and last_status(); the last
 * test drives FakeCommandRunner with the same registry.
 */
#include "platform/host_command_runner.h"

#include <gtest/gtest.h>

#include "platform/host_file_system.h"
#include "testing/fake_command_runner.h"
#include "testing/fake_file_system.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

class HostCommandRunnerTest : public ::testing::Test {
 protected:
  HostCommandRunnerTest() {
    // QSORT records its arguments and current directory and returns 7, so a test can tell that the
    // built-in ran and no host program did.
    builtins_.add("QSORT", [this](FileSystem&, const std::vector<std::string>& args,
                                  const std::string& current) {
      seen_ = args;
      seen_directory_ = current;
      return 7;
    });
  }
  TempDirectory dir_;
  // Built after dir_, whose path it maps as drive D.
  HostFileSystem fs_{{{'D', dir_.path()}}};
  BuiltinRegistry builtins_;
  std::vector<std::string> seen_;
  std::string seen_directory_;
};

TEST_F(HostCommandRunnerTest, ProgramsGetHostPathsAndRedirections) {
  dir_.mkdir("Sub");
  dir_.write("Sub/in.txt", "hello\n");
  HostCommandRunner runner(fs_, builtins_);
  // Found in lower case; the DOS path word becomes the host path.
  runner.run("CAT D:\\SUB\\IN.TXT > D:\\OUT.TXT", {});
  EXPECT_EQ(runner.last_status(), 0);
  // The new host file takes the case that the DOS name gave.
  EXPECT_EQ(dir_.read("OUT.TXT"), "hello\n");
  runner.run("cat < D:\\SUB\\IN.TXT >> d:\\out.txt", {});
  // ">>" with a lower-case name finds OUT.TXT and appends to it.
  EXPECT_EQ(dir_.read("OUT.TXT"), "hello\nhello\n");
  // Nothing is special but blanks and redirections: no shell sees the line.
  runner.run("echo a;b $HOME `id` *.* | x >D:\\E.TXT", {});
  EXPECT_EQ(dir_.read("E.TXT"), "a;b $HOME `id` *.* | x\n");
  // NUL as output goes to /dev/null, so nothing is written on the drive.
  runner.run("echo shown nowhere > nul", {});
  EXPECT_EQ(runner.last_status(), 0);
  // The command's current directory.
  CommandOptions options;
  options.current_directory = "D:\\SUB\\";
  runner.run("touch NEW.TXT", options);
  EXPECT_TRUE(dir_.exists("Sub/NEW.TXT"));
  // A program that does not exist leaves no trace but its result; a program's
  // own failure is not examined.
  EXPECT_EQ(runner.run("NO-SUCH-PROGRAM-XYZ D:\\OUT.TXT", {}), kFileNotFound);
  EXPECT_EQ(runner.last_status(), -1);
  // The input file's directory is missing, so the redirection cannot be mapped and nothing starts.
  EXPECT_EQ(runner.run("cat D:\\NODIR\\X.TXT < D:\\NODIR\\IN.TXT", {}), kGeneralFailure);
  EXPECT_EQ(runner.last_status(), -1);
  EXPECT_EQ(runner.run("cat D:\\NODIR\\X.TXT", {}), kOk);
  // last_status() holds cat's own exit code.
  EXPECT_EQ(runner.last_status(), 1);
}

TEST_F(HostCommandRunnerTest, BuiltinsRunInsideTheProcess) {
  HostCommandRunner runner(fs_, builtins_);
  CommandOptions options;
  options.current_directory = "D:\\SCRATCH\\";
  // A program named with a path and an extension still reaches QSORT; the double blank and "> NUL"
  // do not appear among the arguments.
  EXPECT_EQ(runner.run("C:\\UTIL\\qsort.exe D:\\FIDX.WRK  /30:2 > NUL", options), 7);
  EXPECT_EQ(runner.last_status(), 7);
  EXPECT_EQ(seen_, (std::vector<std::string>{"D:\\FIDX.WRK", "/30:2"}));
  EXPECT_EQ(seen_directory_, "D:\\SCRATCH\\");
}

TEST_F(HostCommandRunnerTest, FakeRunnerRecordsAndRunsBuiltins) {
  FakeFileSystem fake;
  FakeCommandRunner runner(fake, &builtins_);
  std::vector<std::string> others;
  runner.action = [&](const CommandLine& command, const CommandOptions&) {
    others.push_back(command.program);
  };
  CommandOptions options;
  options.noswap = true;
  // The line is recorded as given, trailing blank included, while the built-in sees only its
  // argument.
  runner.run("QSORT C:\\X.SRT ", options);
  runner.run("PKUNZIP C:\\A.ZIP  FILE_ID.DIZ > nul", {});
  EXPECT_EQ(runner.lines,
            (std::vector<std::string>{"QSORT C:\\X.SRT ", "PKUNZIP C:\\A.ZIP  FILE_ID.DIZ > nul"}));
  EXPECT_TRUE(runner.options[0].noswap);
  EXPECT_EQ(seen_, std::vector<std::string>{"C:\\X.SRT"});
  // Only the line that is no built-in reaches the action.
  EXPECT_EQ(others, std::vector<std::string>{"PKUNZIP"});
}

}  // namespace
}  // namespace kobrix
