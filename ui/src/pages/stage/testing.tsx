// Test aid for the stage tests: a fresh root in the document per test, over
// fresh storage.
import { beforeEach } from "vitest";
import { freshStorage } from "../../common/storage/testing";
import { mountTestRoot as freshRoot, type TestRoot } from "../../common/testing/root";

/** Registers per-test mounting; `view.host` is the container, `view.render` draws into it. */
export function mountTestRoot(): TestRoot {
  beforeEach(freshStorage);
  return freshRoot();
}
