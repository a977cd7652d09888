// Brings a page of the benchmark to one of its states: loaded, then (unless actions is null)
// the canvas shown and the actions made on it ([kind, ...args]: click x y, move x y, type
// text, in canvas pixels), each followed by 100 ms, then half a second to settle.
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function reach(page, url, actions, {isolated = false} = {}) {
  await page.goto(url, {waitUntil: 'load'});
  if (isolated && !(await page.evaluate(() => window.crossOriginIsolated))) {
    throw new Error('the page is not cross-origin isolated: frame times would be too coarse');
  }
  if (actions === null) return pause(500);
  await page.waitForFunction(() => !document.getElementById('canvas').hidden);
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top};
  });
  await page.mouse.move(1, 1);
  for (const [kind, ...args] of actions) {
    if (kind === 'click') await page.mouse.click(box.left + args[0], box.top + args[1], {delay: 50});
    if (kind === 'move') await page.mouse.move(box.left + args[0], box.top + args[1]);
    if (kind === 'type') await page.keyboard.type(args[0], {delay: 20});
    await pause(100);
  }
  return pause(500);
}
