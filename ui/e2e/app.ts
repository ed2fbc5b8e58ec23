// What the suites of the built interface share: the test function serving
// ui/dist as the shell does, and the folder their screenshots go to.
import { screenshots, servedFrom } from "../e2e-common/fixtures";

export const test = servedFrom("dist", "app");

/** The path of a screenshot named `name` in e2e/screenshots. */
export const shot = screenshots("e2e/screenshots");
